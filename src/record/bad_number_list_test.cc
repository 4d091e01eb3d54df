// The bad-number line rule and the header line.
#include "record/bad_number_list.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(MatchesBadNumberLine, LineIsAnEndingOfTheNumber) {
  const struct {
    const char* line;
    const char* chosen;
    bool match;
  } kCases[] = {
      {"1234", "5551234", true},
      {"1234", "5551234567", false},
      {"4567", "5551234567", true},
      {"5551234567", "5551234567", true},
      {"15551234567", "5551234567", false},  // longer than the number
      {"12345678901234567890", "5551234567", false},
      {"", "5551234567", true},        // an empty line refuses every number
      {"555-1234", "5551234", false},  // dashes never match digits
      {" 1234", "5551234", false},     // not trimmed
      {"1234 ", "5551234", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.line + "\" vs " + c.chosen);
    EXPECT_EQ(c.match, MatchesBadNumberLine(c.line, c.chosen));
  }
}

TEST(MatchesBadNumberLine, HeaderLineMatchesNothing) {
  EXPECT_EQ("%%% Ringstay 1.28R  -  Bad Number Control File %%%", BadNumberHeaderLine());
  EXPECT_FALSE(MatchesBadNumberLine(BadNumberHeaderLine(), "5551234567"));
}

}  // namespace
}  // namespace ringstay
