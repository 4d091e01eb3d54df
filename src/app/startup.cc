// Start-up steps 1 to 19 and the fixed order of the session's steps.
#include "app/startup.h"

#include "app/closing.h"
#include "app/command_line.h"
#include "app/configuration.h"
#include "app/hot_keys.h"
#include "app/session.h"
#include "console/status_screen.h"
#include "console/sysop_keys.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_window.h"
#include "modem/call_back.h"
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
void OpenPort(Program& p) {
  if (p.port.Open()) return;
  FaultReason shown{"Ringstay could not Initialize FOSSIL driver."};
  const std::string reason = p.port.OpenFailureReason();
  if (!reason.empty()) shown.push_back(reason);
  ShowFault(p.io, shown);
  AbortRoutine(p.io, Abort{"", "NO FOSSIL", false, reason});
  EndRun(p.io, ExitCode::kNoPort, Line::kKeep, shown);
}

void Greet(Program& p) {
  SendAndDrain(p.io, std::string(kCrLf) + "Ringstay " + kVersionText + kCrLf);
  CheckCarrier(p.io);
  p.io.poll.Poll();
  SendAndDrain(p.io, kCrLf);
  CheckCarrier(p.io);
  p.io.poll.Poll();
}

}  // namespace

// A call-back that whoever answers can complete proves nothing.
void RequireKnownPassword(Program& p) {
  const std::optional<RecordRefusal> refusal = RefusalOf(p.record);
  if (!refusal) return;
  ShowLocal(p.io, std::string(kCrLf) + p.settings.EXITINFOPATH + ": " + refusal->reason + kCrLf);
  if (!refusal->hint.empty()) ShowLocal(p.io, "(" + refusal->hint + ")" + kCrLf);
  // The entry names the caller who could not be validated, and the file.
  AbortRun(p.io, Abort{"", p.settings.EXITINFOPATH + ": " + refusal->reason, true});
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
  ReadConfiguration(p);
  CheckSysopName(p);
  DrawStatusScreen(p.io, p.console);
  OpenPort(p);
  DelaySeconds(m, 1);
  if (p.settings.direct()) ClearTextWindow(p.io);
  LoadCallerRecord(p.io, p.record);
  ShowStatusLines(p.io, p.console);
  ShowRecordLayout(p.io);
  RequireKnownPassword(p);
  p.start.lineParameters = LineParametersFor(p.record.baud());

  m.keyboard.EnableHotKeys();
  p.io.poll.Poll();
  Greet(p);

  ChooseNumber(p);
  p.io.poll.Poll();
  CallBackCaller(p);
  p.io.poll.Poll();
  ConcludeSession(p);
}

}  // namespace ringstay
