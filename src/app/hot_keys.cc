// The polling point between the steps of the run, and the end a stop signal asks for.
#include "app/hot_keys.h"

#include <csignal>
#include <string>

#include "app/closing.h"
#include "app/program.h"
#include "console/sysop_keys.h"
#include "io/caller_output.h"
#include "io/run_end.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// Who asked for the end, as the log and the screen say it. Ctrl-C at the sysop's
// terminal is SIGINT: the BBS sends SIGHUP or SIGTERM, so SIGINT came from the console.
std::string StopReason(int signal) {
  switch (signal) {
    case 0:
      return "Ended by the BBS";
    case SIGHUP:
      return "Ended by the BBS (SIGHUP)";
    case SIGTERM:
      return "Ended by the BBS (SIGTERM)";
    case SIGINT:
      return "Ended at the console (SIGINT)";
    default:
      return "Ended by signal " + std::to_string(signal);
  }
}

// The BBS is closing the node (its caller may be gone already), or the sysop pressed
// Ctrl-C: the port is released without a hang-up, so a caller still on line stays for
// the BBS, and the run is not validated. Once the caller has been let go for the
// call-back, though, the line is the door's own (a dial under way, a call-back the BBS
// knows nothing of): it is hung up, so that no call comes up after the door has gone.
// It is logged like an abort, so that the sysop can tell a door that was ended from
// one that failed; each entry is one append, so none can be left half done.
//
// The sysop's own Ctrl-C keeps its reason on the screen and on standard error, as an end
// by fault does; the BBS, which takes the screen back at once, gets the plain end.
[[noreturn]] void EndForStop(Program& p, bool hangUp) {
  const std::string reason = StopReason(p.machine.stop.signal);
  const FaultReason shown{reason + "."};
  ShowFault(p.io, shown);
  if (hangUp) p.port.HangUp();
  p.port.Close();
  AbortLogEntries(p.io, Abort{"", reason, true});
  if (p.machine.stop.signal == SIGINT) ExitRun(p.io, ExitCode::kNotValidated, shown);
  ExitRun(p.io, ExitCode::kNotValidated);
}

}  // namespace

void HotKeys::TakeStop() {
  Program& p = p_;
  if (!p.machine.stop.raised || p.phase == RunPhase::kClosing) return;
  // The flag stays raised: the waits of the last steps see it and give way at once.
  // The validation is on file: what the caller would still have seen is skipped, and
  // the outcome is recorded as usual.
  if (p.phase == RunPhase::kCommitted) RecordOutcome(p);
  const bool hangUp = LineIsTheDoors(p.phase);
  p.phase = RunPhase::kClosing;
  EndForStop(p, hangUp);
}

// Once the validation is committed, a caller who goes or stops answering (at "Hit Any
// Key...") still ends the run as validated: the files say so already.
void HotKeys::CallerGone() {
  if (p_.phase == RunPhase::kCommitted) RecordOutcome(p_);
}

void HotKeys::Poll() {
  Program& p = p_;
  TakeStop();
  Keyboard& keyboard = p.machine.keyboard;
  if (!keyboard.hotKeysEnabled() || p.console.inHotKey) return;
  switch (keyboard.TakeHotKey()) {
    case kKeyF1:
      p.console.inHotKey = true;
      SysopChat(p.io, p.console);
      p.console.inHotKey = false;
      break;
    case kKeyF2:
      p.console.inHotKey = true;
      DosShell(p.io, p.console, p.start.commandProcessor);
      p.console.inHotKey = false;
      break;
    case kKeyF10:
      Twit(p.io, p.console, p.record);
    default:
      break;
  }
}

}  // namespace ringstay
