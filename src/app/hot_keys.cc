// The polling point between the steps of the run, and the end a stop signal asks for.
#include "app/hot_keys.h"

#include <csignal>
#include <string>

#include "app/closing.h"
#include "console/sysop_keys.h"
#include "io/caller_input.h"
#include "io/run_abort.h"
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
[[noreturn]] void EndForStop(Spine& io, bool hangUp) {
  const std::string reason = StopReason(io.machine.stop.signal);
  const FaultReason shown{reason + "."};
  ShowFault(io, shown);
  if (hangUp) io.port.HangUp();
  io.port.Close();
  AbortLogEntries(io, Abort{"", reason, true});
  if (io.machine.stop.signal == SIGINT) ExitRun(io, ExitCode::kNotValidated, shown);
  ExitRun(io, ExitCode::kNotValidated);
}

}  // namespace

void HotKeys::TakeStop() {
  if (!io_.machine.stop.raised || phase_ == RunPhase::kClosing) return;
  // On the host's own connection a hang-up is the caller gone: the terminal's SIGHUP.
  if (io_.settings.onHostLine() && io_.machine.stop.signal == SIGHUP) {
    if (phase_ == RunPhase::kCommitted) RecordOutcome(io_, phase_);
    phase_ = RunPhase::kClosing;
    EndForLostLine(io_);
  }
  // The flag stays raised: the waits of the last steps see it and give way at once.
  // Once the validation is on file, what the caller would still have seen is skipped,
  // and the outcome is recorded as usual.
  if (phase_ == RunPhase::kCommitted) RecordOutcome(io_, phase_);
  const bool hangUp = LineIsTheDoors(phase_, io_.settings.VERIFYBY == VerifyBy::kCallBack);
  phase_ = RunPhase::kClosing;
  EndForStop(io_, hangUp);
}

// Once the validation is committed, a caller who goes or stops answering (at "Hit Any
// Key...") still ends the run as validated: the files say so already.
void HotKeys::CallerGone() {
  if (phase_ == RunPhase::kCommitted) RecordOutcome(io_, phase_);
}

void HotKeys::Poll() {
  TakeStop();
  Keyboard& keyboard = io_.machine.keyboard;
  if (!keyboard.hotKeysEnabled() || console_.inHotKey) return;
  switch (keyboard.TakeHotKey()) {
    case kKeyF1:
      console_.inHotKey = true;
      SysopChat(io_, console_);
      console_.inHotKey = false;
      break;
    case kKeyF2:
      console_.inHotKey = true;
      DosShell(io_, console_, commandProcessor_);
      console_.inHotKey = false;
      break;
    case kKeyF10:
      Twit(io_, console_, record_);
    default:
      break;
  }
}

}  // namespace ringstay
