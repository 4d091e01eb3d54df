// The fixed road of a session once start-up is done: the greeting, the number chosen and
// checked, the call-back and the password (or the texted code), and the close.
#pragma once

#include "app/program.h"
#include "config/settings.h"
#include "io/spine.h"
#include "modem/password_check.h"
#include "phone/number_choice.h"
#include "record/caller_record.h"

namespace ringstay {

// The order of the session's steps, with the polling points between them. Each step
// takes the parts of the run it uses; the session hands them over.
class Session {
 public:
  explicit Session(Program& p) : p_(p) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // From the hot keys enabled and the caller greeted to the end of the run.
  [[noreturn]] void Run();

  // The road's last stretches, in order; a test may start the road at either.
  // VERIFYBY TEXT's stretch instead of the call-back and the password: the code texted
  // and asked for, then the close.
  [[noreturn]] void Text();
  // The call-back; a voice that answers it locks the number out and ends the run.
  void CallBack();
  // One second, the password (or the no-connection entry), then the close.
  [[noreturn]] void Conclude();

  // What the password step returned; nothing validated before it has run.
  const PasswordResult& password() const { return password_; }

 private:
  Program& p_;
  PasswordResult password_;
};

// From the greeting to the number settled: menu, edit dialogue, validity step,
// directory and bad-number checks, the caller's entry, the long-distance decision (for a
// call-back only).
// Returns with the chosen and the dial number set, or ends the run. The edit dialogue
// may change the record's phone field, and the long-distance decision LONGDISTANCE.
void ChooseNumber(Spine& io, Settings& settings, CallerRecord& record, NumberChoice& number);
// A person answered a dial: the number goes on the bad-number list, code 10.
[[noreturn]] void VoiceLockout(Spine& io, const NumberChoice& number);

}  // namespace ringstay
