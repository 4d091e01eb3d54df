// The password with three chances, once a call-back has come up.
#pragma once

#include <cstdint>

#include "io/spine.h"

namespace ringstay {

// What the password check came to.
struct Outcome {
  int16_t passwordTries = 0;
  bool validated = false;
};

// Greets the caller and asks for the password; the outcome entry is staged in the log,
// to be written when the run has been closed.
void CheckPassword(Spine& io, Outcome& outcome);

}  // namespace ringstay
