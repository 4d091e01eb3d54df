// The fault's reason on standard error.
#include "platform/process/standard_error_posix.h"

#include <unistd.h>

#include <cerrno>

#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_ncurses.h"

namespace ringstay {

void ReportOnStandardError(int fd, const std::vector<std::string>& lines,
                           const std::string& lineDevice) {
  if (lines.empty() || SameCharacterDevice(lineDevice, fd)) return;
  std::string text;
  for (const std::string& line : lines) {
    text += "ringstay: ";
    // Every byte as its glyph: a name from a file cannot move the reader's cursor.
    for (char ch : line) {
      const auto byte = static_cast<uint8_t>(ch);
      text += byte == 0 ? std::string(" ") : Utf8(Cp437ToUnicode(byte));
    }
    text += '\n';
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed standard error loses the copy, not the run's end
    done += static_cast<size_t>(written);
  }
}

}  // namespace ringstay
