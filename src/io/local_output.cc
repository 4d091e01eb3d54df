// ShowLocal: what the sysop is shown and the caller is not sent.
#include "io/local_output.h"

#include "support/local_console.h"
#include "support/text_codes.h"

namespace ringstay {

void ShowLocal(Spine& io, const std::string& text) {
  Screen& screen = io.machine.screen;
  for (char original : text) {
    const auto ch = static_cast<uint8_t>(original);
    if (!io.settings.direct()) {
      io.port.LocalWriteChar(ch);
    } else if (ch == kBackspace) {
      screen.Record(ch);
      if (screen.cursor().column > 1) {
        const Cursor blanked = ScreenBackspace(io.machine);
        screen.cursor().row = blanked.row;
        screen.cursor().column = blanked.column;
        screen.cursor().visible = true;
      }
    } else {
      screen.ConsoleWrite(ch);
    }
  }
}

}  // namespace ringstay
