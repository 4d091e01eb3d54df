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

void SendAndDrain(Spine& io, const std::string& text) {
  SendToCaller(io, text);
  io.port.WaitOutputSent();
  io.poll.Poll();
}

void Greet(Spine& io) {
  const Settings& s = io.settings;
  SendAndDrain(io, std::string(kCrLf) + kCrLf + kCrLf + "Ringstay - Automatic Validation System" +
                       kCrLf + kCrLf);
  SendAndDrain(io, s.SYSNAME1 + kCrLf);
  SendAndDrain(io, s.SYSNAME2 + kCrLf + kCrLf);
  SendAndDrain(io, "Hello " + io.record.callerName() + "..." + kCrLf);
  SendAndDrain(io,
               std::string("You will have 3 chances ONLY!  Be careful with keystrokes.") + kCrLf);
}

// The caller's answer without the character that ended it (the Enter, or the 16th).
std::string AskPassword(Spine& io) {
  SendToCaller(io, std::string(kCrLf) + "Please enter your password carefully: ");
  io.port.WaitOutputSent();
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
