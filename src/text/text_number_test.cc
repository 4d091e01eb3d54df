#include "text/text_number.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(TextNumberTest, TenDigitsAfterTheCompletionOfDiallingOrNone) {
  Settings s;
  s.AREACODE[0] = "555";
  s.AREACODE[1] = "556";
  s.areaCodeCount = 2;
  const struct {
    const char* chosen;
    std::optional<std::string> ten;
  } cases[] = {
      {"5551234567", "5551234567"},
      {"6171234567", "6171234567"},  // any area code
      {"1234567", "5551234567"},     // completed with the system's own area code
      {"123456", std::nullopt},
      {"12345678", std::nullopt},
      {"911", std::nullopt},
      {"15551234567", std::nullopt},  // eleven digits: never a partial number
      {"", std::nullopt},
      {"555123456a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TenDigitNumber(s, c.chosen), c.ten) << c.chosen;

  Settings noAreaCode;
  EXPECT_EQ(TenDigitNumber(noAreaCode, "1234567"), std::nullopt);
  Settings shortAreaCode;
  shortAreaCode.AREACODE[0] = "55";
  shortAreaCode.areaCodeCount = 1;
  EXPECT_EQ(TenDigitNumber(shortAreaCode, "1234567"), std::nullopt);
}

TEST(TextNumberTest, GoesOutAsPlusTheCountryAndTheDigits) {
  Settings s;
  EXPECT_EQ(InternationalNumber(s, "5551234567"), "+15551234567");
  s.TEXTCOUNTRY = 44;
  EXPECT_EQ(InternationalNumber(s, "2071234567"), "+442071234567");
  EXPECT_TRUE(CountryCodeValid(1));
  EXPECT_TRUE(CountryCodeValid(999));
  EXPECT_FALSE(CountryCodeValid(0));
  EXPECT_FALSE(CountryCodeValid(1000));
  EXPECT_FALSE(CountryCodeValid(-1));
}

}  // namespace
}  // namespace ringstay
