// Standard output as the local screen's log.
#include "platform/headless_console.h"

#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"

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

void AttachHeadlessMirror(Screen& screen, int fd) {
  screen.mirror = [fd](uint8_t ch) {
    const std::string text = HeadlessText(ch);
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // a closed standard output must not stop the run
      done += static_cast<size_t>(written);
    }
  };
}

}  // namespace ringstay
