// The text rules of a phone number: the clean-up, which the directory's comparison
// applies to the numbers it stores too, and the tests a number must pass before it can
// be dialled. The operator's tools take a number by the same rules.
#pragma once

#include <string>

namespace ringstay {

std::string CleanPhoneNumber(const std::string& number);  // drops "-", "(" and ")"
bool HasNonDigit(const std::string& number);              // false for an empty text
bool HasForbiddenFirstDigit(const std::string& number);   // starts with "1" or "0"

}  // namespace ringstay
