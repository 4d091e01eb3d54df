// The text rules a number must pass before it can be dialled.
#include "record/number_rules.h"

#include "support/strings.h"

namespace ringstay {

std::string CleanPhoneNumber(const std::string& number) {
  // The order is the rule's own: dashes, then opening brackets, then closing ones.
  return WithoutChar(WithoutChar(WithoutChar(number, '-'), '('), ')');
}

bool HasNonDigit(const std::string& number) {
  for (char ch : number) {
    if (ch < '0' || ch > '9') return true;
  }
  return false;
}

bool HasForbiddenFirstDigit(const std::string& number) {
  return !number.empty() && (number[0] == '1' || number[0] == '0');
}

}  // namespace ringstay
