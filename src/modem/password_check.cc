// The password with three chances: the greeting after the connection, the masked
// answer, and the outcome staged for the log.
#include "modem/password_check.h"

#include <cstdio>
#include <string>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/text_window.h"
#include "log/log_writer.h"
#include "record/password.h"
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

void Greet(Spine& io) {
  const Settings& s = io.settings;
  const std::string texts[] = {
      std::string(kCrLf) + kCrLf + kCrLf + "Ringstay - Automatic Validation System" + kCrLf + kCrLf,
      s.SYSNAME1 + kCrLf,
      s.SYSNAME2 + kCrLf + kCrLf,
      "Hello " + io.record.callerName() + "..." + kCrLf,
      std::string("You will have 3 chances ONLY!  Be careful with keystrokes.") + kCrLf,
  };
  for (const std::string& text : texts) {
    SendAndDrain(io, text);
    io.poll.Poll();
  }
}

// The caller's answer without the character that ended it (the Enter, or the 16th).
std::string AskPassword(Spine& io, Outcome& outcome) {
  SendAndDrain(io, std::string(kCrLf) + "Please enter your password carefully: ");
  ++outcome.passwordTries;
  std::string line = ReadLine(io, Echo::kMasked);
  if (!line.empty()) line.pop_back();
  return line;
}

}  // namespace

void CheckPassword(Spine& io, Outcome& outcome) {
  ClearTextWindow(io);
  ShowLocal(io, "Connection on " + ConnectionStamp(io.machine.clock.Now()) + kCrLf);
  Greet(io);
  std::string entered;
  do {
    entered = AskPassword(io, outcome);
    io.poll.Poll();
  } while (!PasswordMatches(io.record, entered) && outcome.passwordTries < kPasswordChances);

  outcome.validated = PasswordMatches(io.record, entered);
  // The entry itself is written when the run has been closed.
  io.log.Stage(outcome.validated ? LogEntry{'+', "User Validated - ", true}
                                 : LogEntry{' ', "User NOT Validated - ", true});
}

}  // namespace ringstay
