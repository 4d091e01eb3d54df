// The clean-up and the two text tests of a phone number.
#include "record/number_rules.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(CleanPhoneNumber, DropsDashesAndBracketsOnly) {
  const struct {
    const char* input;
    const char* expected;
  } kCases[] = {
      {"555-123-4567", "5551234567"},
      {"(555)123-4567", "5551234567"},
      {"(555) 123-4567", "555 1234567"},  // the blank stays
      {"555.1234", "555.1234"},
      {"+1 (555) ABC", "+1 555 ABC"},
      {"1-555-123-4567", "15551234567"},
      {"()--)(", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.expected, CleanPhoneNumber(c.input));
  }
}

TEST(HasNonDigit, AnythingOutsideZeroToNine) {
  const struct {
    const char* input;
    bool expected;
  } kCases[] = {
      {"5551234567", false}, {"", false},           {"555 1234567", true}, {"555.1234", true},
      {"555123456A", true},  {"555-1234", true},    {"\r", true},          {"/", true},
      {":", true},           {"0123456789", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.expected, HasNonDigit(c.input));
  }
}

TEST(HasForbiddenFirstDigit, OneOrZeroFirst) {
  const struct {
    const char* input;
    bool expected;
  } kCases[] = {
      {"1-555-123-4567", true},
      {"05551234", true},
      {"5551234567", false},
      {"(155)123-4567", false},  // the bracket comes first
      {"", false},
      {" 1555", false},
      {"2", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(c.expected, HasForbiddenFirstDigit(c.input));
  }
}

}  // namespace
}  // namespace ringstay
