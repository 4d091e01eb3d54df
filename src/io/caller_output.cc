// SendToCaller and ShowLocal: the two ways text reaches a screen.
#include "io/caller_output.h"

#include "app/hot_keys.h"
#include "io/caller_input.h"
#include "io/port.h"
#include "support/local_console.h"

namespace ringstay {

namespace {
constexpr int kTextWindowTop = 5;
}  // namespace

void ShowLocal(Program& p, const std::string& text) {
  Screen& screen = p.machine.screen;
  for (char original : text) {
    const auto ch = static_cast<uint8_t>(original);
    if (!p.settings.direct()) {
      p.port.LocalWriteChar(ch);
    } else if (ch == kBackspace) {
      screen.Record(ch);
      if (screen.cursor().column > 1) {
        const Cursor blanked = ScreenBackspace(p.machine);
        screen.cursor().row = blanked.row;
        screen.cursor().column = blanked.column;
        screen.cursor().visible = true;
      }
    } else {
      screen.ConsoleWrite(ch);
    }
  }
}

void SendToCaller(Program& p, const std::string& text) {
  Screen& screen = p.machine.screen;
  if (p.settings.direct()) {
    // The console ends a line on CR and again on LF; this takes back the extra row so
    // that texts ending in CR LF follow one another on consecutive rows.
    if (screen.cursor().row > kTextWindowTop) --screen.cursor().row;
    screen.cursor().visible = true;
  }
  for (char original : text) {
    PollHotKeys(p);
    const auto ch = static_cast<uint8_t>(original);
    if (p.settings.direct()) {
      screen.ConsoleWrite(ch);
    } else {
      p.port.LocalWriteChar(ch);
    }
    // A modem whose carrier has gone takes what follows as commands: once the caller
    // has hung up, nothing more is sent, whoever's text it is (a menu may show a phone
    // number the caller chose to store).
    if (p.port.isOpen() && p.port.callerOnLine()) CheckCarrier(p);
    // A refused character is offered again until the line takes it, the carrier goes
    // or the BBS ends the door.
    while (!p.port.TransmitChar(ch)) {
      CheckCarrier(p);
      TakeStop(p);
      if (p.machine.stop.raised) break;
    }
  }
}

}  // namespace ringstay
