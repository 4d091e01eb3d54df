// Modem reset and initialisation, and the wait for a dial's outcome.
#pragma once

#include "io/spine.h"
#include "modem/call_back_state.h"

namespace ringstay {

void ResetAndInitModem(Spine& io);

// What came of one dial: no connection (the time ran out, or BUSY), a carrier, or a
// person's voice (heard only while BADNUMBER is set, which locks the number out).
enum class DialAnswer { kNoConnection, kConnected, kVoice };
DialAnswer WaitForConnection(Spine& io, CallBack& callBack);

}  // namespace ringstay
