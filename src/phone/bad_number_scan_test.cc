// The fast bad-number search against the plain rule: cut the lines, test each.
#include "phone/bad_number_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ringstay {
namespace {

// The rule as written: every line, cut at CR, LF or CR LF, is an ending of the number.
bool PlainSearch(const std::string& lines, const std::string& number) {
  std::vector<std::string> cut;
  std::string line;
  for (size_t i = 0; i < lines.size(); ++i) {
    const char ch = lines[i];
    if (ch != '\r' && ch != '\n') {
      line += ch;
      continue;
    }
    if (ch == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') ++i;
    cut.push_back(line);
    line.clear();
  }
  if (!line.empty()) cut.push_back(line);
  for (const std::string& each : cut) {
    if (each.size() <= number.size() &&
        number.compare(number.size() - each.size(), each.size(), each) == 0) {
      return true;
    }
  }
  return false;
}

TEST(AnyLineIsEndingOf, Cases) {
  const struct {
    const char* lines;
    bool match;
  } kCases[] = {
      {"", false},
      {"4567", true},
      {"4567\r\n", true},
      {"9999\r\n4567", true},
      {"14567\r\n", false},  // an ending of another number
      {"1234\r\n5678\r\n", false},
      {"\r\n", true},  // an empty line
      {"9999\r\n\r\n9999\r\n", true},
      {"9999\n\n", true},
      {"9999\r\r", true},
      {"9999\n\r", true},
      {"9999\r\n9999\r\n", false},  // CR LF is one line end, not an empty line
      {"999912345674567\r\n", false},
      {"12\r4567\r\n", true},  // a lone CR ends a line
      {"45-67\r\n", false},
      {"5551234567\r\n", true},
      {"05551234567\r\n", false},
      {"%%% Ringstay 1.28R  -  Bad Number Control File %%%\r\n", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.lines)));
    EXPECT_EQ(c.match, AnyLineIsEndingOf(c.lines, "5551234567"));
    EXPECT_EQ(c.match, PlainSearch(c.lines, "5551234567"));
  }
}

TEST(AnyLineIsEndingOf, AgreesWithThePlainRuleOnRandomText) {
  // Few distinct bytes, so that line ends, the number's digits and the neighbours of
  // CR and LF (form feed, vertical tab) meet at every position of a word.
  const std::string alphabet = "4567\r\n\r\n\x0b\x0cx";
  const std::string numbers[] = {"4567", "7", "67", "", "44567", "5551234567"};
  std::mt19937 random(20260305);
  for (int round = 0; round < 20000; ++round) {
    std::string lines(random() % 100, ' ');
    for (char& ch : lines) ch = alphabet[random() % alphabet.size()];
    for (const std::string& number : numbers) {
      if (AnyLineIsEndingOf(lines, number) != PlainSearch(lines, number)) {
        FAIL() << testing::PrintToString(lines) << " with " << number;
      }
    }
  }
}

}  // namespace
}  // namespace ringstay
