// The fuzz targets' shared pieces.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal/headless_console.h"

namespace ringstay::fuzz {

void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

// Comparing with what is left, not at_ + count with size_, cannot wrap for a huge count, and it
// keeps at_ from passing size_.
std::string Bytes::Take(size_t count) {
  const size_t taken = count < size_ - at_ ? count : size_ - at_;
  std::string text(reinterpret_cast<const char*>(data_ + at_), taken);
  at_ += taken;
  return text;
}

std::vector<std::string> DosLines(const std::string& bytes) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch != '\r' && ch != '\n') {
      line += ch;
      continue;
    }
    lines.push_back(line);
    line.clear();
    // CR LF is one line end: "a\r\n\r\nb" gives "a", "" and "b", where counting both bytes would
    // add empty lines.
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Schedule::Schedule(FakeMachine& m, const std::string& stream, uint64_t idleWaits)
    : m_(m), idleWaits_(idleWaits) {
  Burst burst;
  size_t i = 0;
  auto next = [&]() -> uint8_t {
    // A stream that ends inside a keystroke reads as zeros, so a lone character byte gets scan
    // code 0.
    return i < stream.size() ? static_cast<uint8_t>(stream[i++]) : 0;
  };
  while (i < stream.size()) {
    const uint8_t tag = next();
    // Tag 0x0A, for example, has low bits 2 and n = 1, so the next two bytes go to the line.
    const unsigned n = tag >> 3;
    switch (tag & 7) {
      case 0:
      case 1:
      case 2:
        for (unsigned k = 0; k <= n && i < stream.size(); ++k)
          burst.line += static_cast<char>(next());
        break;
      case 3:
        for (unsigned k = 0; k <= n && i < stream.size(); ++k) {
          const uint8_t character = next();
          const uint8_t scan = next();
          burst.keys.push_back(static_cast<uint16_t>(character | (scan << 8)));
        }
        break;
      case 4:
        burst.carrier = 0;
        break;
      case 5:
        burst.carrier = 1;
        break;
      case 6:
        burst.stop = true;
        break;
      default:
        bursts_.push_back(burst);
        burst = Burst{};
        for (unsigned k = 0; k < n; ++k) bursts_.push_back(Burst{});
        break;
    }
  }
  // Pushed even when empty, so there is at least one burst, and a stream ending in a tag 7 still
  // brings one more wait with nothing.
  bursts_.push_back(burst);
}

void Schedule::Attach() {
  // The hook holds this object's address, so the schedule must stay in place for as long as the
  // machine may wait.
  m_.waiter.onWait = [this] { AtWait(); };
}

void Schedule::AtWait() {
  if (spent()) {
    // With idleWaits_ at 3, three waits after the last burst return with nothing new and the
    // fourth throws.
    if (++idle_ > idleWaits_) throw InputSpent{};
    return;
  }
  const Burst& burst = bursts_[next_++];
  m_.fossil.pending += burst.line;
  for (uint16_t key : burst.keys) m_.fossil.pendingKeys.push_back(key);
  if (burst.carrier >= 0) m_.fossil.carrier = burst.carrier == 1;
  if (burst.stop) m_.stop.raised = 1;
}

namespace {

// The next code point of UTF-8 `text` at `at`, or -1 when the encoding is broken.
long NextCodePoint(const std::string& text, size_t& at) {
  // The index moves on even when the encoding is broken, so a caller's loop always advances.
  const auto lead = static_cast<uint8_t>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  long point = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    point = lead & 0x07;
  } else {
    return -1;
  }
  for (int k = 0; k < more; ++k) {
    if (at >= text.size()) return -1;
    const auto follow = static_cast<uint8_t>(text[at++]);
    if ((follow & 0xC0) != 0x80) return -1;
    // Each following byte adds six bits: E2 94 80 goes 0x02, 0x94, 0x2500.
    point = (point << 6) | (follow & 0x3F);
  }
  return point;
}

bool HarmlessOnATerminal(long point) {
  if (point == '\r' || point == '\n' || point == '\t' || point == '\b') return true;
  if (point < 0x20 || point == 0x7F) return false;
  // This must see decoded code points: bytes 0x80 to 0x9F are also ordinary continuation bytes in
  // UTF-8.
  return point < 0x80 || point > 0x9F;  // C1 controls: 0x9B is a CSI to some terminals
}

}  // namespace

void WatchHeadlessOutput(FakeMachine& m) {
  m.screen.mirror = [](uint8_t ch) {
    // Decoding starts afresh for each shown byte, so its text must be whole UTF-8 by itself.
    const std::string text = HeadlessText(ch);
    for (size_t at = 0; at < text.size();) {
      const long point = NextCodePoint(text, at);
      FUZZ_CHECK(point >= 0);
      FUZZ_CHECK(HarmlessOnATerminal(point));
    }
  };
}

}  // namespace ringstay::fuzz
