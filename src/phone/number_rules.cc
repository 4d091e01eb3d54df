// Placeholder until this subsystem is built.
#include "phone/number_rules.h"

namespace ringstay {

std::string CleanPhoneNumber(const std::string& number) { return number; }
bool HasNonDigit(const std::string&) { return false; }
bool HasForbiddenFirstDigit(const std::string&) { return false; }

}  // namespace ringstay
