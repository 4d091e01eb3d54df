// Number conversion in bases 2 to 35, 16-bit, in place.
#pragma once

#include <cstdint>
#include <string>

namespace ringstay {

// Returns 0 and sets `value`, or -1 on error leaving `value` as it was.
int ParseInBase(const std::string& digits, int base, int16_t& value);
// Writes the digits of `value` (unsigned) right-aligned into `field`, keeping the
// positions left of them; returns the digit count, or -1 (bad base, empty field, or
// too few positions, in which case the low-order digits are kept).
int FormatInBase(uint16_t value, int base, std::string& field);

}  // namespace ringstay
