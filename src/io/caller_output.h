// Text to the caller and the local screen together.
#pragma once

#include <string>

#include "io/spine.h"

namespace ringstay {

// Every character is a polling point; one that the line refuses is offered again.
void SendToCaller(Spine& io, const std::string& text);
// SendToCaller, then a wait until the line has sent the text, so that the caller has it
// before the program goes on (to read an answer, to pause, to hang up).
void SendAndDrain(Spine& io, const std::string& text);

}  // namespace ringstay
