// Announcing the call-back, dropping the line and dialling the caller.
#pragma once

#include <cstdint>
#include <string>

#include "io/spine.h"
#include "modem/call_back_state.h"

namespace ringstay {

// The caller told to get ready for the call-back, the go-ahead awaited, and "Click!".
void AnnounceCallBack(Spine& io);
// The call-back from the caller's hang-up to a connection or the last attempt; a local
// caller is "connected" at once. From its start nobody is on line, and the line's bytes
// reach the modem's command interpreter, until a call-back comes up. False when a
// person's voice answered a dial: the run then ends with the lockout of the number.
bool RunCallBack(Spine& io, CallBack& callBack, const std::string& dialNumber,
                 uint8_t lineParameters);
void ReleaseLine(Spine& io);
void DialCaller(Spine& io, CallBack& callBack, const std::string& dialNumber);

}  // namespace ringstay
