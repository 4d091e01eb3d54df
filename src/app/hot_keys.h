// The polling point: a pending F1, F2 or F10 runs its handler here, and a stop asked
// for by the BBS (SIGHUP, SIGTERM) ends the run.
#pragma once

#include "app/program.h"

namespace ringstay {

void PollHotKeys(Program& p);
// The stop alone: ends the run when the BBS has asked for it and the run is not
// already ending. For waits that must not run a hot-key handler.
void TakeStop(Program& p);

}  // namespace ringstay
