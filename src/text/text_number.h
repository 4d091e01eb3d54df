// The number a code is texted to: the chosen number with the completion the dialling
// rules give it, which must then have ten digits, in international form.
#pragma once

#include <optional>
#include <string>

#include "config/settings.h"

namespace ringstay {

// The ten digits of `chosen` (digits only): itself when it has ten, a seven-digit number
// after the system's own area code (the first AREACODE), as it is dialled. Nothing for any
// other length, or a seven-digit number without an area code to complete it.
std::optional<std::string> TenDigitNumber(const Settings& settings, const std::string& chosen);
// "+", TEXTCOUNTRY and the ten digits.
std::string InternationalNumber(const Settings& settings, const std::string& tenDigits);
// Whether TEXTCOUNTRY can be a country's calling code (1 to 999).
bool CountryCodeValid(int country);

}  // namespace ringstay
