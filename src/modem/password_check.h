// The password with three chances, once a call-back has come up.
#pragma once

#include <cstdint>

#include "io/spine.h"

namespace ringstay {

// What the run has come to.
struct Outcome {
  int16_t passwordTries = 0;
  bool validated = false;
  // The validation is committed: the number is in the directory for this caller and
  // the upgrade is saved. From then on a caller who goes or stops answering, or a stop,
  // completes the validation instead of turning it into a refusal.
  bool committed = false;
  // The run's last steps are under way (its outcome being recorded, or a stop's own
  // end): a stop asked for now no longer changes how it ends.
  bool closing = false;
};

// Greets the caller and asks for the password; the outcome entry is staged in the log,
// to be written when the run has been closed.
void CheckPassword(Spine& io, Outcome& outcome);

}  // namespace ringstay
