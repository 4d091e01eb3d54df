// The edit dialogue, in which the caller types a number of their own, and the validity
// step that turns the chosen number into chosenNumber and dialNumber.
#include "phone/number_entry.h"

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "record/number_rules.h"
#include "support/delay.h"
#include "support/text_codes.h"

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

void RefuseEditing(Spine& io) {
  SendAndDrain(io, "Option Not Available!");
  io.port.SendToModem("\a");
  io.port.WaitOutputSent();
  DelaySeconds(io.machine, 1);
}

void LogEdit(Spine& io, const CallerRecord& record, const std::string& newNumber) {
  io.log.Write(LogEntry{'!', "EDIT - ", true});
  io.log.Write(LogEntry{'!', "OLD: " + record.dataPhone() + " NEW: " + newNumber});
}

}  // namespace

bool EditReachesTheRecordFile(const Settings& settings, const CallerRecord& record) {
  const bool upgradeSaves = settings.secLevelGiven || settings.anyFlagGiven;
  return upgradeSaves && record.layout != RecordLayout::kDoorSys;
}

bool NumberEntryOffered(const Settings& settings, const CallerRecord& record) {
  return settings.editing != Editing::kOff || record.layout == RecordLayout::kDoor32Sys;
}

std::optional<std::string> EditPhoneNumber(Spine& io, CallerRecord& record) {
  if (!NumberEntryOffered(io.settings, record)) {
    RefuseEditing(io);
    return std::nullopt;
  }
  std::string newNumber;
  for (;;) {
    SendToCaller(io, Crlf("Enter New Phone Number: "));
    newNumber = WithoutLastChar(ReadLine(io));
    SendToCaller(io, Crlf("You entered " + newNumber));
    SendToCaller(io, Crlf("Is this correct? "));
    char answer = FirstCharOf(ReadLine(io));
    // Asked only after the answer, so the caller sees the number before the refusal.
    if (HasForbiddenFirstDigit(newNumber)) {
      SendToCaller(io, Crlf("You can't enter a 1 or 0 as your first digit... Try again."));
      answer = 'N';
    }
    if (answer == 'Y') break;
  }
  LogEdit(io, record, newNumber);
  // A DOOR32.SYS has no number to keep.
  if (io.settings.editing == Editing::kPermanent && record.layout != RecordLayout::kDoor32Sys) {
    // The caller is told what will happen: the number reaches the file only with the
    // upgrade's save, and never a DOOR.SYS, which has no line the door writes it to.
    if (EditReachesTheRecordFile(io.settings, record)) {
      SendToCaller(io, Crlf("Your DATA Phone number will be changed to " + newNumber +
                            " once you are validated."));
      record.setDataPhone(newNumber);
    } else {
      SendToCaller(io, Crlf("This number is for the call-back only: your DATA Phone number "
                            "on file stays as it is."));
    }
    io.port.WaitOutputSent();
  }
  return newNumber;
}

std::string ValidateNumber(Spine& io, const std::string& number) {
  const std::string cleaned = CleanPhoneNumber(number);
  // A number of nothing but dashes and brackets cleans to nothing, which cannot be
  // dialled either.
  if (cleaned.empty() || HasNonDigit(cleaned)) {
    SendAndDrain(io, std::string(kCrLf) + kCrLf + "You entered an invalid number." + kCrLf);
    EndRun(io, ExitCode::kInvalidNumber, Line::kKeep);
  }
  // Only a number that passed the digits test is kept, so only such a number can ever
  // reach the modem.
  return cleaned;
}

}  // namespace ringstay
