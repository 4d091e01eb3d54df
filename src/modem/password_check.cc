// The password with three chances: the greeting after the connection, the masked
// answer, and the outcome staged for the log.
#include "modem/password_check.h"

#include <cstdio>
#include <string>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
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
std::string AskPassword(Spine& io) {
  SendAndDrain(io, std::string(kCrLf) + "Please enter your password carefully: ");
  std::string line = ReadLine(io, Echo::kMasked);
  if (!line.empty()) line.pop_back();
  return line;
}

}  // namespace

PasswordResult CheckPassword(Spine& io) {
  ClearTextWindow(io);
  ShowLocal(io, "Connection on " + ConnectionStamp(io.machine.clock.Now()) + kCrLf);
  Greet(io);
  PasswordResult result;
  std::string entered;
  do {
    entered = AskPassword(io);
    ++result.tries;
    io.poll.Poll();
  } while (!PasswordMatches(io.record, entered) && result.tries < kPasswordChances);

  result.validated = PasswordMatches(io.record, entered);
  // The entry itself is written when the run has been closed.
  io.log.Stage(result.validated ? LogEntry{'+', "User Validated - ", true}
                                : LogEntry{' ', "User NOT Validated - ", true});
  return result;
}

}  // namespace ringstay
