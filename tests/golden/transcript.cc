// Writing a run down as text.
#include "golden/transcript.h"

#include <csignal>
#include <cstdio>

namespace ringstay {

void RequestRecorder::After(const DriverRequest& request) {
  entries.push_back(Entry{clock_.ticks, request});
  if (!stopped_ && !stopWhenSent.empty() && fossil_.sent.find(stopWhenSent) != std::string::npos) {
    stopped_ = true;
    stop_.signal = stopSignal;
    stop_.raised = 1;
  }
}

std::string Escaped(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<uint8_t>(bytes[i]);
    if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text += "\\r\\n\n";
      ++i;
    } else if (ch >= 32 && ch < 127 && ch != '\\') {
      text += static_cast<char>(ch);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", ch);
      text += code;
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

namespace {

constexpr size_t kLongestBlock = 8;

// A request as its words: the request word, the port and the answer word.
struct Words {
  uint32_t tick;
  uint16_t request;
  uint16_t port;
  uint16_t result;
};

std::vector<Words> WordsOf(const std::vector<RequestRecorder::Entry>& recorded) {
  std::vector<Words> words;
  for (const RequestRecorder::Entry& e : recorded) {
    words.push_back(
        Words{e.tick, e.request.asked.word(), e.request.port, e.request.answer.value_or(0)});
  }
  return words;
}

std::string Request(const Words& e) {
  char text[32];
  std::snprintf(text, sizeof text, "%04X p%u -> %04X", e.request, e.port, e.result);
  return text;
}

std::string Tick(uint32_t tick) {
  char text[16];
  std::snprintf(text, sizeof text, "%7u", tick);
  return text;
}

}  // namespace

std::string RequestListing(const std::vector<RequestRecorder::Entry>& recorded) {
  const std::vector<Words> entries = WordsOf(recorded);
  // Runs of characters written to the screen (15h) or offered to the line (0Bh) with the
  // same answer read as one line of text.
  struct Item {
    uint32_t firstTick;
    uint32_t lastTick;
    std::string key;
  };
  std::vector<Item> items;
  for (size_t i = 0; i < entries.size();) {
    const Words& e = entries[i];
    const uint8_t function = static_cast<uint8_t>(e.request >> 8);
    // Text to the caller and the screen at once: each character written, perhaps the
    // line's status looked at, then the character offered.
    const auto unitAt = [&](size_t k, size_t shape) -> bool {
      if (k + shape > entries.size()) return false;
      const Words& write = entries[k];
      const Words& offer = entries[k + shape - 1];
      if ((write.request >> 8) != 0x15 || (offer.request >> 8) != 0x0B) return false;
      if ((write.request & 0xFF) != (offer.request & 0xFF)) return false;
      if (write.result != e.result || offer.result != entries[i + shape - 1].result) return false;
      if (shape == 3 && (entries[k + 1].request != 0x0300 ||
                         entries[k + 1].result != entries[i + 1].result)) {
        return false;
      }
      return write.port == e.port && offer.port == e.port;
    };
    size_t shape = 0;
    for (size_t candidate : {size_t{2}, size_t{3}}) {
      if (unitAt(i, candidate) && unitAt(i + candidate, candidate)) shape = candidate;
    }
    if (shape != 0) {
      size_t end = i;
      std::string text;
      while (unitAt(end, shape)) {
        text += static_cast<char>(entries[end].request & 0xFF);
        end += shape;
      }
      std::string shown = Escaped(text);
      for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at)) {
        shown.erase(at, 1);
      }
      char head[64];
      if (shape == 2) {
        std::snprintf(head, sizeof head, "15xx+0Bxx p%u -> %04X,%04X \"", e.port, e.result,
                      entries[i + 1].result);
      } else {
        std::snprintf(head, sizeof head, "15xx+0300+0Bxx p%u -> %04X,%04X,%04X \"", e.port,
                      e.result, entries[i + 1].result, entries[i + 2].result);
      }
      items.push_back(Item{e.tick, entries[end - 1].tick, head + shown + "\""});
      i = end;
      continue;
    }
    size_t end = i + 1;
    if (function == 0x15 || function == 0x0B) {
      while (end < entries.size() && (entries[end].request >> 8) == function &&
             entries[end].result == e.result && entries[end].port == e.port) {
        ++end;
      }
    }
    if (end - i == 1) {
      items.push_back(Item{e.tick, e.tick, Request(e)});
    } else {
      std::string text;
      for (size_t k = i; k < end; ++k) text += static_cast<char>(entries[k].request & 0xFF);
      std::string shown = Escaped(text);
      for (size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at)) {
        shown.erase(at, 1);
      }
      char head[32];
      std::snprintf(head, sizeof head, "%02Xxx p%u -> %04X \"", function, e.port, e.result);
      items.push_back(Item{e.tick, entries[end - 1].tick, head + shown + "\""});
    }
    i = end;
  }

  std::string listing;
  size_t i = 0;
  while (i < items.size()) {
    // The block length that folds the most items here; the shortest on a tie.
    size_t bestLength = 0;
    size_t bestCount = 1;
    for (size_t length = 1; length <= kLongestBlock && i + 2 * length <= items.size(); ++length) {
      size_t count = 1;
      while (i + (count + 1) * length <= items.size()) {
        bool same = true;
        for (size_t k = 0; k < length && same; ++k) {
          same = items[i + count * length + k].key == items[i + k].key;
        }
        if (!same) break;
        ++count;
      }
      if (count >= 2 && count * length > bestCount * bestLength) {
        bestLength = length;
        bestCount = count;
      }
    }
    if (bestLength == 0) {
      const Item& item = items[i];
      listing += Tick(item.firstTick) + "  " + item.key;
      if (item.lastTick != item.firstTick) listing += " to tick " + std::to_string(item.lastTick);
      listing += "\n";
      ++i;
      continue;
    }
    const size_t end = i + bestCount * bestLength;
    listing += Tick(items[i].firstTick) + "  x" + std::to_string(bestCount) + " to tick " +
               std::to_string(items[end - 1].lastTick) + " {\n";
    for (size_t k = 0; k < bestLength; ++k) listing += "           " + items[i + k].key + "\n";
    listing += "         }\n";
    i = end;
  }
  return listing;
}

namespace {

bool LooksLikeText(const std::string& bytes) {
  for (char original : bytes) {
    const auto ch = static_cast<uint8_t>(original);
    if (ch < 32 && ch != '\r' && ch != '\n' && ch != '\t' && ch != 26) return false;
  }
  return true;
}

std::string HexRun(const std::string& bytes, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    char code[4];
    std::snprintf(code, sizeof code, "%02X", static_cast<uint8_t>(bytes[i]));
    if (i > from) text += ' ';
    text += code;
  }
  return text;
}

// The byte ranges that differ, each as offset: old bytes -> new bytes.
std::string ChangedBytes(const std::string& before, const std::string& after) {
  std::string listing;
  const size_t common = before.size() < after.size() ? before.size() : after.size();
  size_t i = 0;
  while (i < common) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < common && before[end] != after[end]) ++end;
    listing += "  " + std::to_string(i) + ": " + HexRun(before, i, end) + " -> " +
               HexRun(after, i, end) + "\n";
    i = end;
  }
  if (after.size() > common) {
    for (size_t at = common; at < after.size(); at += 16) {
      const size_t end = at + 16 < after.size() ? at + 16 : after.size();
      listing += "  +" + std::to_string(at) + ": " + HexRun(after, at, end) + "\n";
    }
  }
  return listing;
}

}  // namespace

std::string FileListing(const std::string& name, bool existedBefore, const std::string& before,
                        bool existsAfter, const std::string& after) {
  if (!existsAfter) return name + ": " + (existedBefore ? "removed" : "absent") + "\n";
  if (existedBefore && before == after) {
    return name + ": unchanged, " + std::to_string(after.size()) + " bytes\n";
  }
  std::string listing = name + ": " + (existedBefore ? "changed" : "created") + ", " +
                        std::to_string(after.size()) + " bytes\n";
  if (LooksLikeText(after) && (!existedBefore || LooksLikeText(before))) {
    return listing + Escaped(after);
  }
  return listing + ChangedBytes(existedBefore ? before : std::string(), after);
}

}  // namespace ringstay
