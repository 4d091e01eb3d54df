// The three hot-key handlers and the screen save and restore they share.
#pragma once

#include <string>

#include "console/console_state.h"
#include "io/spine.h"
#include "platform/process/environment.h"
#include "record/caller_record.h"

namespace ringstay {

// The command processor that COMSPEC names, in capitals; empty when none does.
std::string FindCommandProcessor(const Environment& environment);
void SysopChat(Spine& io, ConsoleState& console);
void DosShell(Spine& io, ConsoleState& console, const std::string& commandProcessor);
// The caller's security level goes to 0 in the record file, and the caller is hung up.
[[noreturn]] void Twit(Spine& io, ConsoleState& console, CallerRecord& record);
void SaveScreenState(Spine& io, ConsoleState& console);
void RestoreScreen(Spine& io, ConsoleState& console);

}  // namespace ringstay
