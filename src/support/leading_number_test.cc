// The one reading of numbers in text files, in the configuration's form and DOOR.SYS's.
#include "support/leading_number.h"

#include <gtest/gtest.h>

#include <string>

namespace ringstay {
namespace {

constexpr NumberForm kBlanksAndRounding{" ", DecimalPart::kRounded};          // the configuration
constexpr NumberForm kTabsAndNoFraction{" \t", DecimalPart::kEndsTheNumber};  // DOOR.SYS

// The same text in both forms, held to a signed word: where they differ is the point.
TEST(ReadLeadingNumber, EachFormReadsAsItsFileDoes) {
  const struct {
    std::string text;
    int32_t rounded;  // blanks only, the decimal part rounds
    int32_t cut;      // blanks and tabs, a point ends the number
    bool roundedDigits;
    bool cutDigits;
  } cases[] = {
      {"12", 12, 12, true, true},      {"  12", 12, 12, true, true},
      {"\t12", 0, 12, false, true},    {" \t 12", 0, 12, false, true},
      {"+12", 12, 12, true, true},     {"-12x", -12, -12, true, true},
      {"12.5", 12, 12, true, true},    {"13.5", 14, 13, true, true},
      {"-13.5", -14, -13, true, true}, {"12.50001", 13, 12, true, true},
      {"12.4999", 12, 12, true, true}, {".5", 0, 0, true, false},
      {".6", 1, 0, true, false},       {"5.", 5, 5, true, true},
      {".", 0, 0, false, false},       {"- 5", 0, 0, false, false},
      {"", 0, 0, false, false},        {"1e3", 1, 1, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const LeadingNumber rounded = ReadLeadingNumber(c.text, kBlanksAndRounding, -32768, 32767);
    const LeadingNumber cut = ReadLeadingNumber(c.text, kTabsAndNoFraction, -32768, 32767);
    EXPECT_EQ(rounded.value, c.rounded);
    EXPECT_EQ(cut.value, c.cut);
    EXPECT_EQ(rounded.digits, c.roundedDigits);
    EXPECT_EQ(cut.digits, c.cutDigits);
    EXPECT_FALSE(rounded.held || cut.held);
  }
}

TEST(ReadLeadingNumber, HeldToTheRangeAfterRounding) {
  const struct {
    std::string text;
    int32_t low;
    int32_t high;
    int32_t value;
    bool held;
  } cases[] = {
      {"32767", -32768, 32767, 32767, false},
      {"32767.5", -32768, 32767, 32767, true},
      {"-32768.5", -32768, 32767, -32768, false},  // half to even
      {"-32768.51", -32768, 32767, -32768, true},
      {"99999999999999999999999", -32768, 32767, 32767, true},
      {"-99999999999999999999999", -32768, 32767, -32768, true},
      {"2147483647", INT32_MIN, INT32_MAX, INT32_MAX, false},
      {"2147483648", INT32_MIN, INT32_MAX, INT32_MAX, true},
      {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN, false},
      {"-99999999999", INT32_MIN, INT32_MAX, INT32_MIN, true},
      {"-1", 0, 100, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LeadingNumber read = ReadLeadingNumber(c.text, kBlanksAndRounding, c.low, c.high);
    EXPECT_EQ(read.value, c.value);
    EXPECT_EQ(read.held, c.held);
  }
}

TEST(ReadLeadingReal, KeepsTheFractionWhereTheFormHasOne) {
  EXPECT_DOUBLE_EQ(ReadLeadingReal(" 1.25x", kBlanksAndRounding), 1.25);
  EXPECT_DOUBLE_EQ(ReadLeadingReal("-.75", kBlanksAndRounding), -0.75);
  EXPECT_DOUBLE_EQ(ReadLeadingReal("\t1.25", kBlanksAndRounding), 0);
  EXPECT_DOUBLE_EQ(ReadLeadingReal("\t1.25", kTabsAndNoFraction), 1);
  EXPECT_DOUBLE_EQ(ReadLeadingReal("abc", kTabsAndNoFraction), 0);
}

}  // namespace
}  // namespace ringstay
