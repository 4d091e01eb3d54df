// Text to the local screen alone: the text window with DISPLAY "DIRECT", else the
// driver's local write.
#pragma once

#include <string>

#include "io/spine.h"

namespace ringstay {

void ShowLocal(Spine& io, const std::string& text);

}  // namespace ringstay
