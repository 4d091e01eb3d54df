// The sysop's status screen: banner window, text window, two status lines.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"

namespace ringstay {

void DrawStatusScreen(Program& p);
void ShowStatusLines(Program& p);
void ShowStatusPhone(Program& p, const std::string& number);

// The pieces, for tests.
std::string ComposeMarkField(const Settings& settings);
std::string StatusLine1(const CallerRecord& record);
std::string StatusLine2(const CallerRecord& record, const std::string& markField);

}  // namespace ringstay
