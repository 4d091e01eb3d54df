// The edit dialogue, in which the caller types a number of their own, and the validity
// step that turns the chosen number into chosenNumber and dialNumber.
#include "phone/number_entry.h"

#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/number_rules.h"
#include "support/delay.h"

namespace ringstay {

namespace {

std::string Crlf(const std::string& text) { return std::string(kCrLf) + text; }

// The typed text: the line without the CR that ended it, or without its sixteenth
// character when the caller ran out of room.
std::string WithoutLastChar(std::string line) {
  if (!line.empty()) line.pop_back();
  return line;
}

char FirstCharOf(const std::string& line) { return line.empty() ? '\0' : line[0]; }

void RefuseEditing(Program& p) {
  SendToCaller(p.io, "Option Not Available!");
  p.port.WaitOutputSent();
  p.port.SendToModem("\a");
  p.port.WaitOutputSent();
  DelaySeconds(p.machine, 1);
}

void LogEdit(Program& p, const std::string& newNumber) {
  p.log.Write(LogEntry{'!', "EDIT - ", true});
  p.log.Write(LogEntry{'!', "OLD: " + p.record.dataPhone() + " NEW: " + newNumber});
}

}  // namespace

std::optional<std::string> EditPhoneNumber(Program& p) {
  if (!p.settings.editingAllowed) {
    RefuseEditing(p);
    return std::nullopt;
  }
  std::string newNumber;
  for (;;) {
    SendToCaller(p.io, Crlf("Enter New Phone Number: "));
    newNumber = WithoutLastChar(ReadLine(p.io));
    SendToCaller(p.io, Crlf("You entered " + newNumber));
    SendToCaller(p.io, Crlf("Is this correct? "));
    char answer = FirstCharOf(ReadLine(p.io));
    // Asked only after the answer, so the caller sees the number before the refusal.
    if (HasForbiddenFirstDigit(newNumber)) {
      SendToCaller(p.io, Crlf("You can't enter a 1 or 0 as your first digit... Try again."));
      answer = 'N';
    }
    if (answer == 'Y') break;
  }
  LogEdit(p, newNumber);
  if (p.settings.permanentEdit) {
    SendToCaller(p.io, Crlf("Your DATA Phone number will be changed permanently to " + newNumber));
    p.port.WaitOutputSent();
    // Reaches the record file only with a later save.
    p.record.setDataPhone(newNumber);
  }
  return newNumber;
}

void ValidateNumber(Program& p, const std::string& number) {
  const std::string cleaned = CleanPhoneNumber(number);
  // A number of nothing but dashes and brackets cleans to nothing, which cannot be
  // dialled either.
  if (cleaned.empty() || HasNonDigit(cleaned)) {
    SendToCaller(p.io, std::string(kCrLf) + kCrLf + "You entered an invalid number." + kCrLf);
    p.port.WaitOutputSent();
    EndRun(p.io, ExitCode::kInvalidNumber, Line::kKeep);
  }
  // Only a number that passed the digits test is kept, so only such a number can ever
  // reach the modem.
  p.chosenNumber = cleaned;
  p.dialNumber = p.chosenNumber;
  if (p.settings.direct()) ShowStatusPhone(p.io, p.chosenNumber);
  CheckCarrier(p.io);
}

}  // namespace ringstay
