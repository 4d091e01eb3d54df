// SendToCaller, which shows the text locally as it sends it; SendAndDrain.
#include "io/caller_output.h"

#include "io/caller_input.h"
#include "io/text_window.h"

namespace ringstay {

void SendToCaller(Spine& io, const std::string& text) {
  Screen& screen = io.machine.screen;
  if (io.settings.direct()) {
    // The console ends a line on CR and again on LF; this takes back the extra row so
    // that texts ending in CR LF follow one another on consecutive rows.
    if (screen.cursor().row > kTextWindowTop) --screen.cursor().row;
    screen.cursor().visible = true;
  }
  for (char original : text) {
    io.poll.Poll();
    const auto ch = static_cast<uint8_t>(original);
    if (io.settings.direct()) {
      screen.ConsoleWrite(ch);
    } else {
      io.port.LocalWriteChar(ch);
    }
    // A modem whose carrier has gone takes what follows as commands: once the caller
    // has hung up, nothing more is sent, whoever's text it is (a menu may show a phone
    // number the caller chose to store).
    if (io.port.isOpen() && io.port.callerOnLine()) CheckCarrier(io);
    // A refused character is offered again until the line takes it, the carrier goes
    // or the BBS ends the door.
    while (!io.port.TransmitChar(ch)) {
      CheckCarrier(io);
      io.poll.TakeStop();
      if (io.machine.stop.raised) break;
    }
  }
}

void SendAndDrain(Spine& io, const std::string& text) {
  SendToCaller(io, text);
  io.port.WaitOutputSent();
}

}  // namespace ringstay
