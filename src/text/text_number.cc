#include "text/text_number.h"

namespace ringstay {

namespace {

constexpr size_t kNationalDigits = 10;
constexpr size_t kLocalDigits = 7;

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::optional<std::string> TenDigitNumber(const Settings& settings, const std::string& chosen) {
  if (!AllDigits(chosen)) return std::nullopt;
  if (chosen.size() == kNationalDigits) return chosen;
  if (chosen.size() != kLocalDigits || settings.areaCodeCount < 1) return std::nullopt;
  const std::string completed = settings.AREACODE[0] + chosen;
  if (completed.size() != kNationalDigits || !AllDigits(completed)) return std::nullopt;
  return completed;
}

std::string InternationalNumber(const Settings& settings, const std::string& tenDigits) {
  return "+" + std::to_string(settings.TEXTCOUNTRY) + tenDigits;
}

bool CountryCodeValid(int country) { return country >= 1 && country <= 999; }

}  // namespace ringstay
