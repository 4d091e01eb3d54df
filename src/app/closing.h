// The run's close, after the call-back: the password or the no-connection entry, the
// goodbye file, the upgrade, and the end with its exit code.
#pragma once

#include "app/program.h"

namespace ringstay {

// One second, the password (or the no-connection entry), then FinishRun.
[[noreturn]] void ConcludeSession(Program& p);
[[noreturn]] void FinishRun(Program& p);
// FinishRun's last steps, with nothing more for the caller: the port released, the
// outcome entry, the directory record of a validated caller and the exit code.
[[noreturn]] void RecordOutcome(Program& p);
// Security level, time limit and flags of a validated caller, saved when configured;
// its progress lines go to the local screen only.
void UpgradeCaller(Program& p);

}  // namespace ringstay
