// VERIFYBY TEXT: once the number has passed its checks, a code is texted to it and the
// caller, still on line, types it. Nothing is hung up or dialled, and no long-distance
// rule applies; the close is the call-back's.
#pragma once

#include <string>

#include "io/spine.h"
#include "phone/number_choice.h"

namespace ringstay {

// Three tries at the code in all.
inline constexpr int kCodeTries = 3;

// The number in international form as the number dialled (the log names it), the code
// texted and asked for. Returns true when the caller typed it; otherwise the outcome
// entry is staged ("User NOT Validated - ", "NO MESSAGE - ", "Message Limit - ") and the
// caller has been told why. A number that cannot take a message ends the run as an
// invalid number does (code 14); a TEXTCOMMAND, TEXTMESSAGE or TEXTCOUNTRY that cannot
// work ends it with code 1 before anything is sent.
bool VerifyByText(Spine& io, NumberChoice& number);

}  // namespace ringstay
