// Two-digit fields of dates and times.
#include "support/text_codes.h"

namespace ringstay {

std::string TwoDigits(int n) {
  const int kept = n < 0 ? 0 : n % 100;
  return std::string{static_cast<char>('0' + kept / 10), static_cast<char>('0' + kept % 10)};
}

}  // namespace ringstay
