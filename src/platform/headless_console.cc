// Standard output as the local screen's log.
#include "platform/headless_console.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

namespace ringstay {

// Turns screen bytes into UTF-8 and writes them to a descriptor, either live through the screen's
// mirror or in one batch from its recorded bytes. Both routes convert with HeadlessText and end in
// WriteText, so a replay gives the same text as a live log.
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
    // After a short write the next pass resumes at `done`, so no byte is sent twice.
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed standard output must not stop the run
    done += static_cast<size_t>(written);
  }
}

}  // namespace

void AttachHeadlessMirror(Screen& screen, int fd) {
  screen.mirror = [fd](uint8_t ch) { WriteText(fd, HeadlessText(ch)); };
}

void ReplayShown(const Screen& screen, int fd) {
  std::string text;
  for (char ch : screen.shown()) text += HeadlessText(static_cast<uint8_t>(ch));
  WriteText(fd, text);
}

void WriteHeadlessLine(int fd, const std::string& text) { WriteText(fd, text + "\r\n"); }

}  // namespace ringstay
