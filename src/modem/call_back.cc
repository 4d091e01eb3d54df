// The call-back: the caller is told to get ready and hung up, the modem is
// initialised, and the number is dialled until a carrier comes up or the attempts run
// out. Only the sysop sees the dialling.
#include "modem/call_back.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/text_window.h"
#include "modem/modem_dialogue.h"
#include "support/delay.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// A number as BASIC's STR$ writes it: a blank in front unless it is negative.
std::string Spaced(int value) { return (value < 0 ? "" : " ") + std::to_string(value); }

void Announce(Spine& io) {
  const std::string texts[] = {
      std::string(kCrLf) + "Prepare for an incoming call to your system.  If your modem" + kCrLf,
      std::string("will not auto-answer then when you see the word RING on your screen") + kCrLf,
      std::string("type ATA and hit your <ENTER> key....") + kCrLf + kCrLf,
      "When you are ready to start, Press <ENTER>.",
  };
  for (const std::string& text : texts) {
    SendAndDrain(io, text);
    io.poll.Poll();
  }
}

// NO DIAL TONE answers do not count as attempts; this bounds the dials of a dead line.
int DialCommandLimit(const Settings& s) {
  return std::min(2 * static_cast<int>(s.MAXATTEMPTS), static_cast<int>(INT16_MAX));
}

}  // namespace

void AnnounceCallBack(Spine& io) {
  Announce(io);
  ReadLine(io);  // any answer is the go-ahead
  ShowLocal(io, std::string(kCrLf) + "Proceeding Normally.");
  SendAndDrain(io, std::string(kCrLf) + kCrLf + "Click!");
}

bool RunCallBack(Spine& io, CallBack& callBack, const std::string& dialNumber,
                 uint8_t lineParameters) {
  io.port.SetCallerOnLine(false);
  ReleaseLine(io);
  io.poll.TakeStop();  // the BBS ended the door while the line was let go: no modem reset
  ClearTextWindow(io);
  ShowLocal(io, "Initializing Modem using " + Spaced(io.record.rateShown()) + " baud." + kCrLf);
  io.port.SetLineParameters(lineParameters);
  ResetAndInitModem(io);
  io.poll.Poll();

  if (io.localMode()) {
    callBack.connected = true;
    ShowLocal(io, std::string("* LOCAL *") + kCrLf);
    io.port.SendToModem(io.settings.OFFHOOK);
    return true;
  }

  while (!callBack.connected && callBack.attempts < io.settings.MAXATTEMPTS &&
         callBack.dialCommands < DialCommandLimit(io.settings)) {
    io.poll.Poll();
    CheckConnection(io);
    io.port.HangUp();
    io.poll.TakeStop();  // nothing is dialled once the BBS has ended the door
    if (callBack.attempts > 0) ClearTextWindow(io);
    DialCaller(io, callBack, dialNumber);
    if (WaitForConnection(io, callBack) == DialAnswer::kVoice) return false;
    if (!callBack.connected) ReleaseLine(io);
  }
  CheckConnection(io);  // lost after the last attempt: not a call that was not answered
  return true;
}

void ReleaseLine(Spine& io) {
  io.port.HangUp();
  io.port.SendToModem(io.settings.OFFHOOK);
  // A negative WAITTIME is no pause at all rather than most of a day.
  DelaySeconds(io.machine, static_cast<uint16_t>(std::max<int16_t>(io.settings.WAITTIME, 0)));
  io.port.SendToModem(io.settings.ONHOOK);
  io.port.HangUp();
}

void DialCaller(Spine& io, CallBack& callBack, const std::string& dialNumber) {
  ShowLocal(io, "Calling " + io.record.callerName() + " at " + dialNumber + " : Attempt #" +
                    Spaced(callBack.attempts + 1) + " ");
  // The only modem command whose line end comes from the program; never paced.
  io.port.SendToModem(io.settings.DIALPREFIX + dialNumber + io.settings.MODEMSUFFIX + kCrLf);
  ++callBack.attempts;
  ++callBack.dialCommands;
}

}  // namespace ringstay
