// The last step of a run: the password with three chances after a call came up, then
// the goodbye file, the upgrade, the final log entry, the directory record and the
// exit code.
#include "modem/outcome.h"

#include <cstdio>
#include <string>

#include "app/hot_keys.h"
#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "io/text_window.h"
#include "log/log_writer.h"
#include "phone/number_files.h"
#include "record/password.h"
#include "record/upgrade.h"
#include "record/valid_command.h"
#include "support/delay.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr int16_t kPasswordChances = 3;

std::string ConnectionStamp(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d at %02d:%02d:%02d", t.month % 100, t.day % 100,
                t.year % 10000, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

void SendAndDrain(Program& p, const std::string& text) {
  SendToCaller(p.io, text);
  p.port.WaitOutputSent();
  p.io.poll.Poll();
}

void Greet(Program& p) {
  const Settings& s = p.settings;
  SendAndDrain(p, std::string(kCrLf) + kCrLf + kCrLf + "Ringstay - Automatic Validation System" +
                      kCrLf + kCrLf);
  SendAndDrain(p, s.SYSNAME1 + kCrLf);
  SendAndDrain(p, s.SYSNAME2 + kCrLf + kCrLf);
  SendAndDrain(p, "Hello " + p.record.callerName() + "..." + kCrLf);
  SendAndDrain(p,
               std::string("You will have 3 chances ONLY!  Be careful with keystrokes.") + kCrLf);
}

// The caller's answer without the character that ended it (the Enter, or the 16th).
std::string AskPassword(Program& p) {
  SendToCaller(p.io, std::string(kCrLf) + "Please enter your password carefully: ");
  p.port.WaitOutputSent();
  ++p.passwordTries;
  std::string line = ReadLine(p.io, Echo::kMasked);
  if (!line.empty()) line.pop_back();
  return line;
}

}  // namespace

void CheckPassword(Program& p) {
  ClearTextWindow(p.io);
  ShowLocal(p.io, "Connection on " + ConnectionStamp(p.machine.clock.Now()) + kCrLf);
  Greet(p);
  std::string entered;
  do {
    entered = AskPassword(p);
    p.io.poll.Poll();
  } while (!PasswordMatches(p.record, entered) && p.passwordTries < kPasswordChances);

  p.validated = PasswordMatches(p.record, entered);
  // The entry itself is written when the run has been closed.
  p.log.Stage(p.validated ? LogEntry{'+', "User Validated - ", true}
                          : LogEntry{' ', "User NOT Validated - ", true});
}

void FinishRun(Program& p) {
  const Settings& s = p.settings;
  if (p.connected) {
    if (p.validated) {
      ShowLocal(p.io, std::string(kCrLf) + "Validation Successful - Displaying File...");
      ShowGoodbyeFile(p.io, s.VALIDGOODBYE);
      UpgradeCaller(p);
      RunValidCommand(p);
      p.upgradeApplied = true;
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
  p.runEnding = true;
  p.port.Close();  // no hang-up: a caller on line goes back to the BBS
  p.log.WriteStaged();
  DelaySeconds(p.machine, 1);
  if (!p.validated) ExitRun(p.io, ExitCode::kNotValidated);

  if (s.userDirOn) AppendDirectoryEntry(p.io, p.number);
  p.machine.screen.ClearActivePage();
  ShowLocal(p.io, std::string(kCrLf) + "Thanks for using Ringstay." + kCrLf + kCrLf);
  EndValidated(p.io);
}

void ConcludeSession(Program& p) {
  DelaySeconds(p.machine, 1);
  p.io.poll.Poll();
  if (p.connected) {
    CheckPassword(p);
  } else {
    p.log.Stage(LogEntry{' ', "NO CONNECT - ", true});
  }
  p.io.poll.Poll();
  FinishRun(p);
}

}  // namespace ringstay
