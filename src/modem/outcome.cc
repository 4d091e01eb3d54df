// Placeholder until this subsystem is built.
#include "modem/outcome.h"
#include "app/run_end.h"

namespace ringstay {

void CheckPassword(Program&) {}
void FinishRun(Program& p) { ExitRun(p, 2); }
void ConcludeSession(Program& p) { FinishRun(p); }

}  // namespace ringstay
