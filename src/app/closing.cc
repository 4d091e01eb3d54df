// The run's close: for a validated caller the goodbye file opened, the commit, then the
// goodbye file shown, the validation command and the closing texts; the outcome entry,
// written last, and the exit code.
#include "app/closing.h"

#include <optional>
#include <string>

#include "app/valid_command.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "log/log_writer.h"
#include "modem/password_check.h"
#include "phone/number_files.h"
#include "support/delay.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// The goodbye file a setting names, opened; none when no file is named. A named file
// that cannot be opened ends the run with code 1.
std::optional<TextReader> OpenGoodbyeFile(Spine& io, const std::string& name) {
  if (name.empty()) return std::nullopt;
  return OpenOrAbort(io, name);
}

}  // namespace

std::optional<RecordSaveFailure> UpgradeCaller(Program& p) {
  const Settings& s = p.settings;
  if (s.secLevelGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating User's Security Level and Time Limit...");
    p.record.setSecurityLevel(s.SECLEVEL);
    if (s.TIMELIMIT != 0) p.record.setTimeLimit(s.TIMELIMIT);
  }
  if (s.anyFlagGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating User's Flags...");
    for (int set = 0; set < 4; ++set) {
      if (s.flagGiven[static_cast<size_t>(set)])
        p.record.setFlags(set, s.newFlags[static_cast<size_t>(set)]);
    }
  }
  if (!s.secLevelGiven && !s.anyFlagGiven) return std::nullopt;
  ShowLocal(p.io, std::string(kCrLf) + "Updating " + RecordFileKind(p.record.layout) + "...");
  return TrySaveCallerRecord(p.io, p.record);
}

ValidationOnFile CommitValidation(Program& p) {
  // A local caller has no number to record, by design.
  const bool recorded = p.settings.userDirOn && !p.io.localMode();
  // The record goes first: a run killed between the two writes leaves a number recorded
  // without its upgrade, which the sysop can remove, never an upgrade without its number.
  if (recorded) RecordNumber(p.io, p.number);
  const std::optional<RecordSaveFailure> failure = UpgradeCaller(p);
  if (failure) {
    // The number stays free for a caller whose upgrade is not on file.
    if (recorded && !TakeBackNumber(p.number)) {
      NumberMayBeOnFile(p.io, p.number, failure->shown,
                        Abort{"", failure->detail, false, failure->reason});
    }
    EndForUnsavedRecord(p.io, *failure);
  }
  ReleaseDirectory(p.number);
  p.outcome.committed = true;
  return ValidationOnFile{recorded, p.settings.secLevelGiven || p.settings.anyFlagGiven};
}

void FinishRun(Program& p) {
  const Settings& s = p.settings;
  if (p.callBack.connected) {
    if (p.outcome.validated) {
      ShowLocal(p.io, std::string(kCrLf) + "Validation Successful - Displaying File...");
      // Opened before the commit: a missing file ends the run with nothing done.
      std::optional<TextReader> goodbye = OpenGoodbyeFile(p.io, s.VALIDGOODBYE);
      const ValidationOnFile onFile = CommitValidation(p);
      if (goodbye) ShowTextFile(p.io, *goodbye);
      RunValidCommand(p.io, p.record, p.number.chosenNumber, onFile);
    } else {
      ShowLocal(p.io, std::string(kCrLf) + "Validation Unsuccessful - Displaying File..." + kCrLf);
      ShowGoodbyeFile(p.io, s.INVALIDGOODBYE);
    }
    p.io.poll.Poll();
    SendToCaller(p.io, s.SYSNAME1 + kCrLf);
    SendToCaller(p.io, s.SYSNAME2 + kCrLf + kCrLf);
    p.port.SendToModem(p.console.bannerLine1 + kCrLf + kCrLf);  // the caller's copy only
    p.port.WaitOutputSent();
    if (s.HITANYKEY == "YES") {
      SendAndDrain(p.io, "Hit Any Key...");
      WaitForAnyKey(p.io);
    }
  }
  RecordOutcome(p);
}

void RecordOutcome(Program& p) {
  p.outcome.closing = true;
  p.port.Close();  // no hang-up: a caller on line goes back to the BBS
  // Last: a validation is logged only once it is on file.
  p.log.WriteStaged();
  DelaySeconds(p.machine, 1);
  if (!p.outcome.validated) ExitRun(p.io, ExitCode::kNotValidated);
  p.machine.screen.ClearActivePage();
  ShowLocal(p.io, std::string(kCrLf) + "Thanks for using Ringstay." + kCrLf + kCrLf);
  EndValidated(p.io);
}

void ConcludeSession(Program& p) {
  DelaySeconds(p.machine, 1);
  p.io.poll.Poll();
  if (p.callBack.connected) {
    CheckPassword(p.io, p.outcome);
  } else {
    p.log.Stage(LogEntry{' ', "NO CONNECT - ", true});
  }
  p.io.poll.Poll();
  FinishRun(p);
}

}  // namespace ringstay
