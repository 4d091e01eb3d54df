// The polling point between the steps of the run, and the end the BBS asks for.
#include "app/hot_keys.h"

#include <csignal>
#include <string>

#include "app/run_end.h"
#include "console/sysop_keys.h"
#include "io/caller_output.h"
#include "modem/fossil.h"
#include "modem/outcome.h"

namespace ringstay {

namespace {

// "SIGTERM" and the like; empty for a stop that no signal asked for.
std::string SignalName(int signal) {
  switch (signal) {
    case 0:
      return "";
    case SIGHUP:
      return "SIGHUP";
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "signal " + std::to_string(signal);
  }
}

// The BBS is closing the node (its caller may be gone already): the port is released
// without a hang-up, so a caller still on line stays for the BBS, and the run is not
// validated. Once the caller has been let go for the call-back, though, the line is the
// door's own (a dial under way, a call-back the BBS knows nothing of): it is hung up,
// so that no call comes up after the door has gone. It is logged like an abort, so
// that the sysop can tell a door that was ended from one that failed; each entry is one
// append, so none can be left half done.
[[noreturn]] void EndForStop(Program& p) {
  const std::string signal = SignalName(p.machine.stop.signal);
  const std::string reason = "Ended by the BBS" + (signal.empty() ? "" : " (" + signal + ")");
  p.maskedEcho = 0;  // the operator reads this in clear even during the password
  ShowLocal(p, std::string(kCrLf) + reason + "." + kCrLf);
  if (p.callerReleased) HangUp(p);
  FossilClose(p);
  p.abortSubject.clear();
  p.abortDetail = reason;
  p.callerFlag = true;
  AbortLogEntries(p);
  ExitRun(p, 2);
}

}  // namespace

void TakeStop(Program& p) {
  if (!p.machine.stop.raised || p.runEnding) return;
  // The flag stays raised: the waits of the last steps see it and give way at once.
  p.runEnding = true;
  // The caller's record already holds the upgrade: undoing the validation now would
  // leave an upgraded caller without a directory record. What the caller would still
  // have seen is skipped; the outcome is recorded as usual.
  if (p.upgradeApplied) RecordOutcome(p);
  EndForStop(p);
}

void PollHotKeys(Program& p) {
  TakeStop(p);
  Keyboard& keyboard = p.machine.keyboard;
  if (!keyboard.hotKeysEnabled() || p.inHotKey) return;
  switch (keyboard.TakeHotKey()) {
    case kKeyF1:
      p.inHotKey = true;
      SysopChat(p);
      p.inHotKey = false;
      break;
    case kKeyF2:
      p.inHotKey = true;
      DosShell(p);
      p.inHotKey = false;
      break;
    case kKeyF10:
      Twit(p);
    default:
      break;
  }
}

}  // namespace ringstay
