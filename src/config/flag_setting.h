// How a flag line (AFLAG to DFLAG) turns the caller's flag byte into the new one.
#pragma once

#include <cstdint>
#include <string>

namespace ringstay {

// X or 1 set, - or 0 clear, N keeps the bit of `current`; any other character works as
// N. Only the last eight characters count; bits no character reaches are cleared.
uint8_t ApplyFlagSpec(const std::string& spec, uint8_t current);

}  // namespace ringstay
