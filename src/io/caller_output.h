// Text to the caller and the local screen together, or to the local screen alone.
#pragma once

#include <string>

#include "io/spine.h"

namespace ringstay {

// Every character is a polling point; one that the line refuses is offered again.
void SendToCaller(Spine& io, const std::string& text);
void ShowLocal(Spine& io, const std::string& text);

}  // namespace ringstay
