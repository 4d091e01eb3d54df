// The polling point: a pending F1, F2 or F10 runs its handler here, and a stop asked
// for by the BBS (SIGHUP, SIGTERM) ends the run.
#pragma once

#include "app/program.h"

namespace ringstay {

void PollHotKeys(Program& p);

}  // namespace ringstay
