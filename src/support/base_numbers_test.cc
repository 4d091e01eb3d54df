// Number conversion in bases 2 to 35.
#include "support/base_numbers.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

// Checks both directions of the base conversion, first each alone against tables of edge cases,
// then together. The parse table pins the asymmetric range: unsigned input runs up to 65535 and
// wraps into int16_t, while a minus sign allows a magnitude of 32768 at most. The format table
// checks the returned count as well as the whole field, since a failing call may still have
// written digits.
TEST(ParseInBase, AcceptsDigitsOfTheBaseWithinSixteenBits) {
  const struct {
    std::string digits;
    int base;
    int result;
    int16_t value;  // 99 where the value must stay as it was
  } cases[] = {
      {"10110001", 2, 0, 177}, {"-8000", 16, 0, -32768}, {"-8001", 16, -1, 99},
      {"FFFF", 16, 0, -1},     {"ffff", 16, 0, -1},      {"10000", 16, -1, 99},  // overflow
      {"65535", 10, 0, -1},    {"65536", 10, -1, 99},    {"32767", 10, 0, 32767},
      {"-0", 10, 0, 0},        {"z", 35, -1, 99},  // digit 35 is not below 35
      {"y", 35, 0, 34},        {"1", 36, -1, 99},  // base 36 is never accepted
      {"1", 1, -1, 99},        {"", 10, -1, 99},         {"-", 10, -1, 99},
      {" 1", 10, -1, 99},      {"+1", 10, -1, 99},       {"12", 2, -1, 99},
      {"1-", 10, -1, 99},      {"0x1F", 16, -1, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits + " base " + std::to_string(c.base));
    // Starting from 99 shows that a failed parse leaves the output alone, because no accepted row
    // yields 99.
    int16_t value = 99;
    EXPECT_EQ(ParseInBase(c.digits, c.base, value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

TEST(FormatInBase, WritesDigitsRightAlignedKeepingTheRest) {
  const struct {
    uint16_t value;
    int base;
    std::string field;
    int result;
    std::string after;
  } cases[] = {
      {177, 2, "00000000", 8, "10110001"},
      {5, 2, "00000000", 3, "00000101"},
      {0, 2, "abcdefgh", 1, "abcdefg0"},
      {256, 2, "xxxxxxxx", -1, "00000000"},  // only the low-order digits fit
      {5, 1, "00000000", -1, "00000000"},
      {5, 36, "00000000", -1, "00000000"},
      {65535, 16, "....", 4, "FFFF"},
      {34, 35, "..", 1, ".Y"},
      {7, 10, "", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " base " + std::to_string(c.base) + " into " + c.field);
    // FormatInBase writes in place, so each row works on a copy of its const field.
    std::string field = c.field;
    EXPECT_EQ(FormatInBase(c.value, c.base, field), c.result);
    EXPECT_EQ(field, c.after);
  }
}

TEST(FormatInBase, ReadsBackThroughParseInBase) {
  for (int base = 2; base <= 35; ++base) {
    for (uint32_t value : {0u, 1u, 34u, 1000u, 32768u, 65535u}) {
      // Sixteen positions are just enough for 65535 in base 2; in higher bases the unused ones
      // stay '0', which adds nothing when parsed.
      std::string field(16, '0');
      ASSERT_GT(FormatInBase(static_cast<uint16_t>(value), base, field), 0);
      int16_t parsed = 0;
      ASSERT_EQ(ParseInBase(field, base, parsed), 0) << field;
      // Values above 32767 come back negative, 65535 as -1, and the cast to uint16_t restores them
      // before the comparison.
      EXPECT_EQ(static_cast<uint16_t>(parsed), value) << "base " << base;
    }
  }
}

}  // namespace
}  // namespace ringstay
