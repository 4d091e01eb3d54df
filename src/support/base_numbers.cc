// Placeholder until this subsystem is built.
#include "support/base_numbers.h"

namespace ringstay {

int ParseInBase(const std::string&, int, int16_t&) { return -1; }
int FormatInBase(uint16_t, int, std::string&) { return -1; }

}  // namespace ringstay
