// The number choice menu.
#include "phone/number_menu.h"

#include <optional>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/number_entry.h"
#include "record/number_rules.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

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

// Capitals only: a lower-case letter that reaches this test counts as no choice.
bool IsMenuChoice(char choice) {
  return choice == '1' || choice == '2' || choice == 'A' || choice == 'E';
}

void ShowMenu(Spine& io, const CallerRecord& record, const std::vector<std::string>& menuNumbers) {
  const size_t count = menuNumbers.size();
  SendAndDrain(io, std::string(kCrLf) + "I have" + HeadlineMiddle(count) + "for you:" + kCrLf);
  for (size_t i = 0; i < count; ++i) {
    SendAndDrain(io, std::string(kCrLf) + "<" + static_cast<char>('1' + i) + "> " + menuNumbers[i]);
  }
  SendAndDrain(io, std::string(kCrLf) + "<A> Abort Validation Procedure" + kCrLf);
  if (NumberEntryOffered(io.settings, record)) SendAndDrain(io, std::string("<E> Edit Phone #") + kCrLf);
  SendAndDrain(
      io, std::string(kCrLf) + "Select a Phone Number or Option: " + PromptChoices(count) + " ");
}

// Shows the menu until the caller makes one of the four valid choices.
char ReadMenuChoice(Spine& io, const CallerRecord& record,
                    const std::vector<std::string>& menuNumbers) {
  char choice = '\0';
  while (!IsMenuChoice(choice)) {
    io.poll.Poll();
    ShowMenu(io, record, menuNumbers);
    const std::string line = ReadLine(io);
    choice = line.empty() ? '\0' : line[0];
    if (choice >= '0' && choice <= '9' && static_cast<size_t>(choice - '0') > menuNumbers.size()) {
      choice = 'x';
    }
    SendToCaller(io, kCrLf);
  }
  return choice;
}

[[noreturn]] void AbortByCaller(Spine& io) {
  SendAndDrain(io, std::string(kCrLf) + kCrLf + "Returning you to the BBS..." + kCrLf);
  io.log.Write(LogEntry{'*', "User Abort - ", true});
  EndRun(io, ExitCode::kCallerAborted, Line::kKeep);
}

}  // namespace

std::vector<std::string> ResolveMenuNumbers(const Settings& settings, const CallerRecord& record) {
  std::vector<std::string> numbers;
  for (int i = 0; i < settings.quickPhoneCount && i < 2; ++i) {
    const std::string& value = settings.QUICKPHONE[static_cast<size_t>(i)];
    // A DOOR32.SYS holds no phone number: nothing to offer in its place.
    const bool fromRecord = value == "HOMEPHONE" || value == "DATAPHONE";
    if (fromRecord && record.layout == RecordLayout::kDoor32Sys) continue;
    if (value == "HOMEPHONE") {
      numbers.push_back(CleanPhoneNumber(record.homePhone()));
    } else if (value == "DATAPHONE") {
      numbers.push_back(CleanPhoneNumber(record.dataPhone()));
    } else {
      numbers.push_back(value);
    }
  }
  return numbers;
}

std::string ChooseMenuNumber(Spine& io, CallerRecord& record,
                             const std::vector<std::string>& menuNumbers) {
  for (;;) {
    const char choice = ReadMenuChoice(io, record, menuNumbers);
    if (choice == 'A') AbortByCaller(io);
    std::string number;
    if (choice == 'E') {
      const std::optional<std::string> typed = EditPhoneNumber(io, record);
      if (!typed) continue;
      number = *typed;
    } else {
      number = menuNumbers[static_cast<size_t>(choice - '1')];
      if (HasForbiddenFirstDigit(number)) {
        SendToCaller(
            io, std::string(kCrLf) + "Can't have 1 or 0 as a first digit... Edit your number!!");
        continue;
      }
    }
    if (!number.empty()) return number;
  }
}

}  // namespace ringstay
