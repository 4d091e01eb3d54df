// The three hot-key handlers and the screen save and restore they share.
#pragma once

#include "app/program.h"

namespace ringstay {

void FindCommandProcessor(Program& p);
void SysopChat(Program& p);
void DosShell(Program& p);
[[noreturn]] void Twit(Program& p);
void SaveScreenState(Program& p);
void RestoreScreen(Program& p);

}  // namespace ringstay
