// The password with three chances, once a call-back has come up.
#pragma once

#include <cstdint>

#include "io/spine.h"

namespace ringstay {

// What the password check came to: whether the caller gave the password, and after how
// many answers (three at most).
struct PasswordResult {
  bool validated = false;
  int16_t tries = 0;
};

// Greets the caller and asks for the password; the outcome entry is staged in the log,
// to be written when the run has been closed.
PasswordResult CheckPassword(Spine& io);

}  // namespace ringstay
