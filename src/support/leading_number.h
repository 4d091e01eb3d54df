// The number at the start of a value in a text file (the configuration, DOOR.SYS): what
// may stand before it, an optional sign, digits and, where the file has them, a decimal
// part. Reading stops at the first other character; a value without digits reads as 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace ringstay {

enum class DecimalPart {
  kRounded,        // a point and the digits after it belong to the number, which rounds
  kEndsTheNumber,  // a point is any other character
};

// What the files that hold numbers as text differ in.
struct NumberForm {
  std::string_view skipped;  // the characters skipped before the sign
  DecimalPart decimalPart;
};

struct LeadingNumber {
  // Rounded to the nearest whole number, an exact half to the even one (judged on the
  // digits, so that no binary fraction tips it), then held to the range asked for.
  int32_t value = 0;
  bool digits = false;  // a digit was read, before the point or after it
  bool held = false;    // the rounded number lay outside the range
};

LeadingNumber ReadLeadingNumber(std::string_view text, NumberForm form, int32_t low, int32_t high);
// The number with its decimal part kept (none under kEndsTheNumber); not held to a range.
double ReadLeadingReal(std::string_view text, NumberForm form);

}  // namespace ringstay
