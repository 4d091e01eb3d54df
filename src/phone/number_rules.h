// The text rules a number must pass before it can be dialled.
#pragma once

#include <string>

namespace ringstay {

std::string CleanPhoneNumber(const std::string& number);  // drops "-", "(" and ")"
bool HasNonDigit(const std::string& number);              // false for an empty text
bool HasForbiddenFirstDigit(const std::string& number);   // starts with "1" or "0"

}  // namespace ringstay
