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
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "log/log_writer.h"
#include "modem/password_check.h"
#include "phone/number_files.h"
#include "platform/files/text_reader.h"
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

std::optional<RecordSaveFailure> UpgradeCaller(Spine& io, CallerRecord& record) {
  const Settings& s = io.settings;
  if (s.secLevelGiven) {
    ShowLocal(io, std::string(kCrLf) + "Updating User's Security Level and Time Limit...");
    record.setSecurityLevel(s.SECLEVEL);
    if (s.TIMELIMIT != 0) record.setTimeLimit(s.TIMELIMIT);
  }
  if (s.anyFlagGiven) {
    ShowLocal(io, std::string(kCrLf) + "Updating User's Flags...");
    for (int set = 0; set < 4; ++set) {
      if (s.flagGiven[static_cast<size_t>(set)])
        record.setFlags(set, s.newFlags[static_cast<size_t>(set)]);
    }
  }
  if (!s.secLevelGiven && !s.anyFlagGiven) return std::nullopt;
  // No host reads a DOOR32.SYS back: the upgrade is made in the record the run holds, and
  // VALIDCOMMAND, which such a run must have, carries it to the host.
  if (record.layout == RecordLayout::kDoor32Sys) return std::nullopt;
  ShowLocal(io, std::string(kCrLf) + "Updating " + RecordFileKind(record.layout) + "...");
  return TrySaveCallerRecord(io, record);
}

ValidationOnFile CommitValidation(Spine& io, NumberChoice& number, CallerRecord& record) {
  // A local caller has no number to record, by design.
  const bool recorded = io.settings.userDirOn && !io.localMode();
  // The record goes first: a run killed between the two writes leaves a number recorded
  // without its upgrade, which the sysop can remove, never an upgrade without its number.
  if (recorded) RecordNumber(io, number);
  const std::optional<RecordSaveFailure> failure = UpgradeCaller(io, record);
  if (failure) {
    // The number stays free for a caller whose upgrade is not on file.
    if (recorded && !TakeBackNumber(number)) {
      NumberMayBeOnFile(io, number, failure->shown,
                        Abort{"", failure->detail, false, failure->reason});
    }
    EndForUnsavedRecord(io, *failure);
  }
  ReleaseDirectory(number);
  const bool upgradeSaved = (io.settings.secLevelGiven || io.settings.anyFlagGiven) &&
                            record.layout != RecordLayout::kDoor32Sys;
  return ValidationOnFile{recorded, upgradeSaved};
}

void FinishRun(Spine& io, RunPhase& phase, NumberChoice& number, CallerRecord& record,
               const std::string& bannerLine1) {
  const Settings& s = io.settings;
  // Without a call-back nobody is on line to be told anything.
  if (phase == RunPhase::kNoConnection) RecordOutcome(io, phase);
  if (phase == RunPhase::kValidated) {
    ShowLocal(io, std::string(kCrLf) + "Validation Successful - Displaying File...");
    // Opened before the commit: a missing file ends the run with nothing done.
    std::optional<TextReader> goodbye = OpenGoodbyeFile(io, s.VALIDGOODBYE);
    const ValidationOnFile onFile = CommitValidation(io, number, record);
    phase = RunPhase::kCommitted;
    if (goodbye) ShowTextFile(io, *goodbye);
    RunValidCommand(io, record, number.chosenNumber, onFile);
  } else {
    ShowLocal(io, std::string(kCrLf) + "Validation Unsuccessful - Displaying File..." + kCrLf);
    ShowGoodbyeFile(io, s.INVALIDGOODBYE);
  }
  io.poll.Poll();
  SendToCaller(io, s.SYSNAME1 + kCrLf);
  SendToCaller(io, s.SYSNAME2 + kCrLf + kCrLf);
  io.port.SendToModem(bannerLine1 + kCrLf + kCrLf);  // the caller's copy only
  io.port.WaitOutputSent();
  if (s.HITANYKEY == HitAnyKey::kYes) {
    SendAndDrain(io, "Hit Any Key...");
    WaitForAnyKey(io);
  }
  RecordOutcome(io, phase);
}

void RecordOutcome(Spine& io, RunPhase& phase) {
  const bool validated = phase == RunPhase::kCommitted;
  phase = RunPhase::kClosing;
  io.port.Close();  // no hang-up: a caller on line goes back to the BBS
  // Last: a validation is logged only once it is on file.
  io.log.WriteStaged();
  DelaySeconds(io.machine, 1);
  if (!validated) ExitRun(io, ExitCode::kNotValidated);
  io.machine.screen.ClearActivePage();
  ShowLocal(io, std::string(kCrLf) + "Thanks for using Ringstay." + kCrLf + kCrLf);
  EndValidated(io);
}

}  // namespace ringstay
