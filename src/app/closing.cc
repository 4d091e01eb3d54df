// The run's close: the goodbye file, the upgrade and the validation command, the
// closing texts, the outcome entry, the directory record and the exit code.
#include "app/closing.h"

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

void UpgradeCaller(Program& p) {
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
  if (s.secLevelGiven || s.anyFlagGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating " + RecordFileKind(p.record.layout) + "...");
    SaveCallerRecord(p.io, p.record);
    p.outcome.recordSaved = true;
  }
}

void FinishRun(Program& p) {
  const Settings& s = p.settings;
  if (p.callBack.connected) {
    if (p.outcome.validated) {
      ShowLocal(p.io, std::string(kCrLf) + "Validation Successful - Displaying File...");
      ShowGoodbyeFile(p.io, s.VALIDGOODBYE);
      UpgradeCaller(p);
      RunValidCommand(p.io, p.record, p.number.chosenNumber,
                      ValidationOnFile{false, p.outcome.recordSaved});
      p.outcome.upgradeApplied = true;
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
      SendToCaller(p.io, "Hit Any Key...");
      p.port.WaitOutputSent();
      WaitForAnyKey(p.io);
    }
  }
  RecordOutcome(p);
}

void RecordOutcome(Program& p) {
  const Settings& s = p.settings;
  p.outcome.closing = true;
  p.port.Close();  // no hang-up: a caller on line goes back to the BBS
  p.log.WriteStaged();
  DelaySeconds(p.machine, 1);
  if (!p.outcome.validated) ExitRun(p.io, ExitCode::kNotValidated);

  if (s.userDirOn) AppendDirectoryEntry(p.io, p.number);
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
