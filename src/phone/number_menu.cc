// The number choice menu, and the fixed order of the number checks that follow it.
#include "phone/number_menu.h"

#include <optional>

#include "app/hot_keys.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/long_distance.h"
#include "phone/number_entry.h"
#include "phone/number_files.h"
#include "phone/number_rules.h"

namespace ringstay {

namespace {

void Send(Program& p, const std::string& text) {
  SendToCaller(p.io, text);
  p.port.WaitOutputSent();
}

// Resolved once: an edit of the data phone number later in the run does not change
// what the menu offers.
void ResolveMenuNumbers(Program& p) {
  p.menuNumbers.clear();
  for (int i = 0; i < p.settings.quickPhoneCount && i < 2; ++i) {
    const std::string& value = p.settings.QUICKPHONE[static_cast<size_t>(i)];
    if (value == "HOMEPHONE") {
      p.menuNumbers.push_back(CleanPhoneNumber(p.record.homePhone()));
    } else if (value == "DATAPHONE") {
      p.menuNumbers.push_back(CleanPhoneNumber(p.record.dataPhone()));
    } else {
      p.menuNumbers.push_back(value);
    }
  }
}

const char* HeadlineMiddle(size_t count) {
  switch (count) {
    case 1:
      return " one phone number ";
    case 2:
      return " two phone numbers ";
    default:
      return " no phone numbers ";
  }
}

const char* PromptChoices(size_t count) {
  switch (count) {
    case 1:
      return "<1,A,E>:";
    case 2:
      return "<1,2,A,E>:";
    default:
      return "<A,E>:";
  }
}

bool IsMenuChoice(char choice) {
  return choice == '1' || choice == '2' || choice == 'A' || choice == 'E';
}

void ShowMenu(Program& p) {
  const size_t count = p.menuNumbers.size();
  Send(p, std::string(kCrLf) + "I have" + HeadlineMiddle(count) + "for you:" + kCrLf);
  for (size_t i = 0; i < count; ++i) {
    Send(p, std::string(kCrLf) + "<" + static_cast<char>('1' + i) + "> " + p.menuNumbers[i]);
  }
  Send(p, std::string(kCrLf) + "<A> Abort Validation Procedure" + kCrLf);
  if (p.settings.editingAllowed) Send(p, std::string("<E> Edit Phone #") + kCrLf);
  Send(p, std::string(kCrLf) + "Select a Phone Number or Option: " + PromptChoices(count) + " ");
}

// Shows the menu until the caller makes one of the four valid choices.
char ReadMenuChoice(Program& p) {
  char choice = '\0';
  while (!IsMenuChoice(choice)) {
    p.io.poll.Poll();
    ShowMenu(p);
    const std::string line = ReadLine(p.io);
    choice = line.empty() ? '\0' : line[0];
    if (choice >= '0' && choice <= '9' &&
        static_cast<size_t>(choice - '0') > p.menuNumbers.size()) {
      choice = 'x';
    }
    SendToCaller(p.io, kCrLf);
  }
  return choice;
}

[[noreturn]] void AbortByCaller(Program& p) {
  Send(p, std::string(kCrLf) + kCrLf + "Returning you to the BBS..." + kCrLf);
  p.log.Write(LogEntry{'*', "User Abort - ", true});
  EndRun(p.io, ExitCode::kCallerAborted, Line::kKeep);
}

// The number the caller settles on: never empty, and a menu entry never starts with
// "1" or "0". Ends the run when the caller aborts.
std::string MenuLoop(Program& p) {
  for (;;) {
    const char choice = ReadMenuChoice(p);
    if (choice == 'A') AbortByCaller(p);
    std::string number;
    if (choice == 'E') {
      const std::optional<std::string> typed = EditPhoneNumber(p);
      if (!typed) continue;
      number = *typed;
    } else {
      number = p.menuNumbers[static_cast<size_t>(choice - '1')];
      if (HasForbiddenFirstDigit(number)) {
        SendToCaller(
            p.io, std::string(kCrLf) + "Can't have 1 or 0 as a first digit... Edit your number!!");
        continue;
      }
    }
    if (!number.empty()) return number;
  }
}

}  // namespace

void ChooseNumber(Program& p) {
  Send(p, kCrLf);
  CheckCarrier(p.io);
  ResolveMenuNumbers(p);
  p.io.poll.Poll();

  ValidateNumber(p, MenuLoop(p));
  p.io.poll.Poll();
  if (p.settings.userDirOn) {
    CheckDirectory(p);
    p.io.poll.Poll();
  }
  if (p.settings.badNumberOn) {
    CheckBadNumbers(p);
    p.io.poll.Poll();
  }
  PrepareDirectoryEntry(p);
  p.io.poll.Poll();
  DecideLongDistance(p);
}

}  // namespace ringstay
