// Announcing the call-back, dropping the line and dialling the caller.
#pragma once

#include <cstdint>
#include <string>

#include "io/spine.h"
#include "modem/call_back_state.h"

namespace ringstay {

// The call-back from the announcement to a connection or the last attempt; a local
// caller is "connected" at once. False when a person's voice answered a dial: the run
// then ends with the lockout of the number.
bool RunCallBack(Spine& io, CallBack& callBack, const std::string& dialNumber,
                 uint8_t lineParameters);
void ReleaseLine(Spine& io);
void DialCaller(Spine& io, CallBack& callBack, const std::string& dialNumber);

}  // namespace ringstay
