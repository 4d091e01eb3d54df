// Standard output as the local screen's log.
#include "platform/terminal/headless_console.h"

#include <unistd.h>

#include <cerrno>

#include "platform/terminal/cp437.h"

namespace ringstay {

std::string HeadlessText(uint8_t ch) {
  switch (ch) {
    case '\r':
    case '\n':
    case '\t':
    case '\b':
      return std::string(1, static_cast<char>(ch));
    case 7:
      return {};
    case 0:
      return " ";
    default:
      return Utf8(Cp437ToUnicode(ch));
  }
}

namespace {

void WriteText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed standard output must not stop the run
    done += static_cast<size_t>(written);
  }
}

}  // namespace

// A line that never ends (a stream of bytes without line feeds) still goes out in
// pieces of this size.
constexpr size_t kLongestPending = 4096;

HeadlessMirror::HeadlessMirror(Screen& screen, int fd) : screen_(screen), fd_(fd) {
  screen_.mirror = [this](uint8_t ch) { Show(ch); };
}

HeadlessMirror::~HeadlessMirror() {
  screen_.mirror = nullptr;
  Flush();
}

void HeadlessMirror::Show(uint8_t ch) {
  pending_ += HeadlessText(ch);
  if (ch == '\n' || pending_.size() >= kLongestPending) Flush();
}

void HeadlessMirror::Flush() {
  if (pending_.empty()) return;
  WriteText(fd_, pending_);
  pending_.clear();
}

void ReplayShown(const Screen& screen, int fd) {
  std::string text;
  for (char ch : screen.shown()) text += HeadlessText(static_cast<uint8_t>(ch));
  WriteText(fd, text);
}

void WriteHeadlessLine(int fd, const std::string& text) { WriteText(fd, text + "\r\n"); }

}  // namespace ringstay
