// Placeholder until this subsystem is built.
#include "console/sysop_keys.h"
#include "app/run_end.h"

namespace ringstay {

void FindCommandProcessor(Program&) {}
void SysopChat(Program&) {}
void DosShell(Program&) {}
void Twit(Program& p) { ExitRun(p, 14); }
void SaveScreenState(Program&) {}
void RestoreScreen(Program&) {}

}  // namespace ringstay
