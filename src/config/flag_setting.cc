// The flag lines' rule: one character for each bit.
#include "config/flag_setting.h"

namespace ringstay {

uint8_t ApplyFlagSpec(const std::string& spec, uint8_t current) {
  constexpr size_t kBits = 8;
  const size_t first = spec.size() > kBits ? spec.size() - kBits : 0;
  uint8_t result = 0;
  for (size_t k = first; k < spec.size(); ++k) {
    const auto bit = static_cast<uint8_t>(1u << (k - first));
    switch (spec[k]) {
      case 'X':
      case 'x':
      case '1':
        result |= bit;
        break;
      case '-':
      case '0':
        break;
      default:  // N, and any character the sysop may have mistyped: the bit stays
        result |= current & bit;
        break;
    }
  }
  return result;
}

}  // namespace ringstay
