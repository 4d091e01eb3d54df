// Flag specifications and the upgrade of a validated caller.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"

namespace ringstay {

// X or 1 set, - or 0 clear, N keeps the bit of `current`; any other character works as
// N. Only the last eight characters count; bits no character reaches are cleared.
uint8_t ApplyFlagSpec(const std::string& spec, uint8_t current);
// Security level, time limit and flags of a validated caller, saved when configured.
void UpgradeCaller(Program& p);

}  // namespace ringstay
