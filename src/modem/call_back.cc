// The call-back: the caller is told to get ready and hung up, the modem is
// initialised, and the number is dialled until a carrier comes up or the attempts run
// out. Only the sysop sees the dialling.
#include "modem/call_back.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/hot_keys.h"
#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/text_window.h"
#include "modem/modem_dialogue.h"
#include "support/delay.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// A number as BASIC's STR$ writes it: a blank in front unless it is negative.
std::string Spaced(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

void Announce(Program& p) {
  const std::string texts[] = {
      std::string(kCrLf) + "Prepare for an incoming call to your system.  If your modem" + kCrLf,
      std::string("will not auto-answer then when you see the word RING on your screen") + kCrLf,
      std::string("type ATA and hit your <ENTER> key....") + kCrLf + kCrLf,
      "When you are ready to start, Press <ENTER>.",
  };
  for (const std::string& text : texts) {
    SendToCaller(p.io, text);
    p.port.WaitOutputSent();
    p.io.poll.Poll();
  }
}

// NO DIAL TONE answers do not count as attempts; this bounds the dials of a dead line.
int DialCommandLimit(const Settings& s) {
  return std::min(2 * static_cast<int>(s.MAXATTEMPTS), static_cast<int>(INT16_MAX));
}

}  // namespace

void RunCallBack(Program& p) {
  Announce(p);
  ReadLine(p.io);  // any answer is the go-ahead
  ShowLocal(p.io, std::string(kCrLf) + "Proceeding Normally.");
  SendToCaller(p.io, std::string(kCrLf) + kCrLf + "Click!");
  p.port.WaitOutputSent();
  p.callerReleased = true;
  p.port.SetCallerOnLine(false);
  ReleaseLine(p);
  p.io.poll.TakeStop();  // the BBS ended the door while the line was let go: no modem reset
  ClearTextWindow(p.io);
  ShowLocal(p.io, "Initializing Modem using " + Spaced(p.record.baud()) + " baud." + kCrLf);
  p.port.SetLineParameters(p.lineParameters);
  ResetAndInitModem(p);
  p.io.poll.Poll();

  if (p.record.baud() == 0) {
    p.connected = true;
    ShowLocal(p.io, std::string("* LOCAL *") + kCrLf);
    p.port.SendToModem(p.settings.OFFHOOK);
    return;
  }

  while (!p.connected && p.attempts < p.settings.MAXATTEMPTS &&
         p.dialCommands < DialCommandLimit(p.settings)) {
    p.io.poll.Poll();
    p.port.HangUp();
    p.io.poll.TakeStop();  // nothing is dialled once the BBS has ended the door
    if (p.attempts > 0) ClearTextWindow(p.io);
    DialCaller(p);
    WaitForConnection(p);
    if (!p.connected) ReleaseLine(p);
  }
}

void ReleaseLine(Program& p) {
  p.port.HangUp();
  p.port.SendToModem(p.settings.OFFHOOK);
  // A negative WAITTIME is no pause at all rather than most of a day.
  DelaySeconds(p.machine, static_cast<uint16_t>(std::max<int16_t>(p.settings.WAITTIME, 0)));
  p.port.SendToModem(p.settings.ONHOOK);
  p.port.HangUp();
}

void DialCaller(Program& p) {
  ShowLocal(p.io, "Calling " + p.record.callerName() + " at " + p.number.dialNumber +
                      " : Attempt #" + Spaced(p.attempts + 1) + " ");
  // The only modem command whose line end comes from the program; never paced.
  p.port.SendToModem(p.settings.DIALPREFIX + p.number.dialNumber + p.settings.MODEMSUFFIX + kCrLf);
  ++p.attempts;
  ++p.dialCommands;
}

}  // namespace ringstay
