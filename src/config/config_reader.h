// Reads the configuration file into the settings, once, at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"

namespace ringstay {

// Fills p.settings from p.configPath; ends the run with code 1 when it cannot be
// opened. Flag lines load the caller record as they are read.
void ReadConfiguration(Program& p);
// Applies one line of the file (already split from its line end).
void ApplyConfigurationLine(Program& p, const std::string& line);
// Ends the run with code 3 when SYSOPNAME is empty.
void CheckSysopName(Program& p);

// Value rules.
int16_t IntegerValue(const std::string& value);  // nearest, half to even, clamped
float SecondsValue(const std::string& value);
std::string ModemStringValue(const std::string& value);  // capitals, "|" to CR

}  // namespace ringstay
