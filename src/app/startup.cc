// Start-up, in its fixed order: the command line, the command processor, the
// configuration and its SYSOPNAME, the status screen, the port, the caller record and the
// line parameters; then the session.
#include "app/startup.h"

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/host_line.h"
#include "app/session.h"
#include "console/status_screen.h"
#include "console/sysop_keys.h"
#include "io/caller_record_file.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "io/text_window.h"
#include "record/record_refusal.h"
#include "support/delay.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

std::vector<std::string> CommandWords(const std::string& commandTail) {
  std::vector<std::string> words = CommandWordsAsGiven(commandTail);
  for (std::string& word : words) UpperCaseInPlace(word);
  return words;
}

std::vector<std::string> CommandWordsAsGiven(const std::string& commandTail) {
  const std::string tail = commandTail.substr(0, commandTail.find_first_of(std::string("\r\0", 2)));
  std::vector<std::string> words;
  std::string word;
  for (char ch : tail) {
    if (ch == ' ' || ch == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The listed bytes share the low five bits (0x03) and differ only in the top three, which carry
// the speed. A speed not listed, such as 38400, gives 0.
uint8_t LineParametersFor(int32_t baud) {
  switch (baud) {
    case 300:
      return 0x43;
    case 1200:
      return 0x83;
    case 2400:
      return 0xA3;
    case 9600:
      return 0xE3;
    case 19200:
      return 0x03;
    case 0:
      return 0xA3;  // a local log-on
    default:
      return 0;  // left as the BBS set the line
  }
}

namespace {

// Ends the run with code 6 when no driver answers.
void OpenPort(Spine& io) {
  if (io.port.Open()) return;
  FaultReason shown{"Ringstay could not Initialize FOSSIL driver."};
  const std::string reason = io.port.OpenFailureReason();
  if (!reason.empty()) shown.push_back(reason);
  ShowFault(io, shown);
  AbortRoutine(io, Abort{"", "NO FOSSIL", false, reason});
  EndRun(io, ExitCode::kNoPort, Line::kKeep, shown);
}

}  // namespace

// A call-back that whoever answers can complete proves nothing.
void RequireKnownPassword(Spine& io) {
  // A code sent to the phone proves the number: no password is asked, though a record
  // whose lines are out of place is still refused.
  if (io.settings.VERIFYBY == VerifyBy::kText && io.record.fields.levelReadable) return;
  const std::optional<RecordRefusal> refusal = RefusalOf(io.record);
  if (!refusal) return;
  const std::string& path = io.settings.EXITINFOPATH;
  ShowLocal(io, std::string(kCrLf) + path + ": " + refusal->reason + kCrLf);
  if (!refusal->hint.empty()) ShowLocal(io, "(" + refusal->hint + ")" + kCrLf);
  // The entry names the caller who could not be validated, and the file.
  AbortRun(io, Abort{"", path + ": " + refusal->reason, true});
}

void RunProgram(Program& p, const std::string& commandTail) {
  Machine& m = p.machine;
  m.screen.cursor() = Cursor{1, 1, true};

  const std::vector<std::string> words = CommandWords(commandTail);
  if (words.size() > 1) {
    // The reason's 3 seconds are this end's pause.
    const FaultReason shown{"Invalid # of Command Line Arguments... Aborting", kUsageLine};
    ShowFault(p.io, shown);
    ExitRun(p.io, ExitCode::kArguments, shown);
  }
  if (words.size() == 1) {
    p.start.configPath = words[0];
    p.start.configName = CommandWordsAsGiven(commandTail)[0];
  }

  p.start.commandProcessor = FindCommandProcessor(p.machine.environment);
  ReadConfiguration(p.io, p.settings, p.record);
  p.start.hostLine = StartOnHostLine(p.io);
  CheckSysopName(p.io, p.start.configPath);
  DrawStatusScreen(p.io, p.console);
  OpenPort(p.io);
  DelaySeconds(m, 1);
  if (p.settings.direct()) ClearTextWindow(p.io);
  LoadCallerRecord(p.io, p.record);
  ShowStatusLines(p.io, p.console);
  ShowRecordLayout(p.io);
  RequireKnownPassword(p.io);
  p.start.lineParameters = LineParametersFor(p.record.baud());

  Session(p).Run();
}

}  // namespace ringstay
