// The number choice menu and the number checks that follow it.
#pragma once

#include "app/program.h"

namespace ringstay {

// From the greeting to the number settled: menu, edit dialogue, validity step,
// directory and bad-number checks, the caller's entry, the long-distance decision.
// Returns with p.chosenNumber and p.dialNumber set, or ends the run.
void ChooseNumber(Program& p);

}  // namespace ringstay
