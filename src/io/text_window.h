// The text window of the local screen with DISPLAY "DIRECT": rows 5 to 23, between the
// banner above and the two status lines below.
#pragma once

#include "io/spine.h"

namespace ringstay {

inline constexpr int kTextWindowTop = 5;
inline constexpr int kTextWindowBottom = 23;

// Both do nothing unless DISPLAY is "DIRECT".
void SetTextWindow(Spine& io);
void ClearTextWindow(Spine& io);

}  // namespace ringstay
