// The password with three chances, and the run's outcome.
#pragma once

#include "app/program.h"

namespace ringstay {

void CheckPassword(Program& p);
[[noreturn]] void FinishRun(Program& p);
// FinishRun's last steps, with nothing more for the caller: the port released, the
// outcome entry, the directory record of a validated caller and the exit code.
[[noreturn]] void RecordOutcome(Program& p);
// The step after RunCallBack: one second, the password or the no-connection entry,
// then FinishRun.
[[noreturn]] void ConcludeSession(Program& p);

}  // namespace ringstay
