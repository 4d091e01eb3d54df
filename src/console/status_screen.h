// The sysop's status screen: banner window, text window, two status lines.
#pragma once

#include <cstdint>
#include <string>

#include "config/settings.h"
#include "console/console_state.h"
#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// Also composes the log's header, which names the time the screen was drawn.
void DrawStatusScreen(Spine& io, ConsoleState& console);
void ShowStatusLines(Spine& io, ConsoleState& console);
void ShowStatusPhone(Spine& io, const std::string& number);

// The pieces, for tests.
std::string ComposeMarkField(const Settings& settings);
std::string StatusLine1(const CallerRecord& record);
// `shellOn`: F2 opens a shell (DOSSHELL YES); otherwise its key is not offered.
std::string StatusLine2(const CallerRecord& record, const std::string& markField, bool shellOn);

}  // namespace ringstay
