// The fixed road of a session once the caller has been greeted: the number chosen and
// checked, the call-back, the password and the outcome.
#pragma once

#include "app/program.h"

namespace ringstay {

// From the greeting to the number settled: menu, edit dialogue, validity step,
// directory and bad-number checks, the caller's entry, the long-distance decision.
// Returns with the chosen and the dial number set, or ends the run. The edit dialogue
// may change the record's phone field, and the long-distance hours LONGDISTANCE.
void ChooseNumber(Spine& io, Settings& settings, CallerRecord& record, NumberChoice& number);
// The call-back; a voice that answers it locks the number out and ends the run.
void CallBackCaller(Program& p);
// A person answered a dial: the number goes on the bad-number list, code 10.
[[noreturn]] void VoiceLockout(Spine& io, const NumberChoice& number);

}  // namespace ringstay
