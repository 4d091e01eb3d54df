// One reading of the numbers that text files hold, with each file's form.
#include "support/leading_number.h"

#include <algorithm>

namespace ringstay {

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

struct NumberText {
  bool negative = false;
  std::string_view whole;     // the digits before the point
  std::string_view fraction;  // the digits after it
};

std::string_view DigitsFrom(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return text.substr(start, at - start);
}

NumberText Scan(std::string_view text, NumberForm form) {
  NumberText number;
  size_t at = 0;
  while (at < text.size() && form.skipped.find(text[at]) != std::string_view::npos) ++at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) number.negative = text[at++] == '-';
  number.whole = DigitsFrom(text, at);
  if (form.decimalPart == DecimalPart::kRounded && at < text.size() && text[at] == '.') {
    ++at;
    number.fraction = DigitsFrom(text, at);
  }
  return number;
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view text, NumberForm form, int32_t low, int32_t high) {
  const NumberText number = Scan(text, form);
  // Past either end of the range the number is held anyway; this keeps long digit runs
  // from overflowing.
  const int64_t beyond = std::max(-static_cast<int64_t>(low), static_cast<int64_t>(high)) + 1;
  int64_t magnitude = 0;
  for (char digit : number.whole) magnitude = std::min(beyond, magnitude * 10 + (digit - '0'));
  if (!number.fraction.empty()) {
    const char first = number.fraction[0];
    const bool restNonZero = number.fraction.find_first_not_of('0', 1) != std::string_view::npos;
    const bool above = first > '5' || (first == '5' && restNonZero);
    const bool half = first == '5' && !restNonZero;
    if (above || (half && magnitude % 2 == 1)) ++magnitude;
  }
  const int64_t signedValue = number.negative ? -magnitude : magnitude;
  LeadingNumber read;
  read.value = static_cast<int32_t>(std::clamp<int64_t>(signedValue, low, high));
  read.digits = !number.whole.empty() || !number.fraction.empty();
  read.held = signedValue < low || signedValue > high;
  return read;
}

double ReadLeadingReal(std::string_view text, NumberForm form) {
  const NumberText number = Scan(text, form);
  double real = 0;
  for (char digit : number.whole) real = real * 10 + (digit - '0');
  double scale = 0.1;
  for (char digit : number.fraction) {
    real += (digit - '0') * scale;
    scale /= 10;
  }
  return number.negative ? -real : real;
}

}  // namespace ringstay
