// 16-bit conversion between numbers and digit strings in bases 2 to 35.
#include "support/base_numbers.h"

namespace ringstay {

namespace {

constexpr int kLowestBase = 2;
constexpr int kHighestBase = 35;  // 36 was never accepted

// The digit's value, or -1 for a byte that is no digit at all.
int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  return -1;
}

bool BaseAccepted(int base) { return base >= kLowestBase && base <= kHighestBase; }

}  // namespace

int ParseInBase(const std::string& digits, int base, int16_t& value) {
  if (digits.empty() || !BaseAccepted(base)) return -1;
  const bool negative = digits[0] == '-';
  const size_t first = negative ? 1 : 0;
  if (first == digits.size()) return -1;

  uint32_t magnitude = 0;
  for (size_t i = first; i < digits.size(); ++i) {
    const int digit = DigitValue(digits[i]);
    if (digit < 0 || digit >= base) return -1;
    magnitude = magnitude * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    if (magnitude > 0xFFFF) return -1;
  }
  if (negative) {
    if (magnitude > 32768) return -1;
    value = static_cast<int16_t>(-static_cast<int32_t>(magnitude));
  } else {
    value = static_cast<int16_t>(static_cast<uint16_t>(magnitude));
  }
  return 0;
}

int FormatInBase(uint16_t value, int base, std::string& field) {
  if (!BaseAccepted(base) || field.empty()) return -1;
  unsigned remaining = value;
  size_t position = field.size();
  int written = 0;
  do {
    if (position == 0) return -1;  // the field holds the low-order digits only
    const unsigned digit = remaining % static_cast<unsigned>(base);
    field[--position] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    remaining /= static_cast<unsigned>(base);
    ++written;
  } while (remaining != 0);
  return written;
}

}  // namespace ringstay
