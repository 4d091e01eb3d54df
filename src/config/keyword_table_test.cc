// Every entry of the keyword table, through the reader: a line of each keyword reaches
// the places its entry names, in any case of the keyword.
#include "config/keyword_table.h"

#include <gtest/gtest.h>

#include <set>

#include "config/config_reader.h"

namespace ringstay {
namespace {

class NoRecord : public FlagSource {
 public:
  uint8_t CurrentFlags(const Settings&, int) override { return 0; }
};

// A value of the keyword's rule that differs from every default.
std::string SampleValue(const Keyword& keyword) {
  if (!keyword.words.empty()) return keyword.words.back().text;
  switch (keyword.rule) {
    case ValueRule::kInteger:
      return "1234.5";
    case ValueRule::kSeconds:
      return "12.25";
    case ValueRule::kFlagSpecification:
      return "x-1";
    default:
      return "Some value|";
  }
}

std::string Lowered(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  return text;
}

TEST(KeywordTable, EveryKeywordRoundTripsThroughTheReader) {
  std::set<std::string> names;
  for (const Keyword& keyword : Keywords()) {
    SCOPED_TRACE(keyword.name);
    EXPECT_TRUE(names.insert(keyword.name).second) << "one entry a keyword";
    EXPECT_EQ(FindKeyword(keyword.name), &keyword);
    EXPECT_FALSE(keyword.purpose.empty());

    const std::string value = SampleValue(keyword);
    const std::string stored = ValueByRule(keyword.rule, value);
    NoRecord noRecord;
    for (const std::string& name : {keyword.name, Lowered(keyword.name)}) {
      Settings s;
      ApplyConfigurationLine(s, name + " " + value, noRecord);
      EXPECT_FALSE(s == Settings{}) << "the line changed nothing";
      int places = 0;
      if (keyword.text != nullptr) {
        ++places;
        EXPECT_EQ(s.*keyword.text, stored);
      }
      if (keyword.integer != nullptr) {
        ++places;
        EXPECT_EQ(s.*keyword.integer, 1234);  // 1234.5 to the even
      }
      if (keyword.seconds != nullptr) {
        ++places;
        EXPECT_EQ(s.*keyword.seconds, 12.25f);
      }
      if (keyword.list.add != nullptr) {
        ++places;
        EXPECT_EQ(keyword.list.entries(s), std::vector<std::string>{stored});
      }
      if (keyword.flagSet >= 0) {
        ++places;
        const auto set = static_cast<size_t>(keyword.flagSet);
        EXPECT_TRUE(s.flagGiven[set] && s.anyFlagGiven);
        EXPECT_EQ(s.newFlags[set], 0x05);
      }
      if (keyword.setWord != nullptr) {
        ++places;
        // The word acts: the settings differ from those of a word that does not.
        Settings other;
        ApplyConfigurationLine(other, name + " " + value + "?", noRecord);
        EXPECT_FALSE(s == other) << "the word changed nothing";
      }
      EXPECT_GE(places, 1) << "the value goes nowhere";
      EXPECT_TRUE(keyword.mark == nullptr || s.*keyword.mark);
    }
  }
}

// The words of an entry are those the value can hold after its rule, so that the check
// compares like with like.
TEST(KeywordTable, WordsAreWrittenAsTheRuleLeavesThem) {
  for (const Keyword& keyword : Keywords()) {
    SCOPED_TRACE(keyword.name);
    for (const Word& word : keyword.words)
      EXPECT_EQ(ValueByRule(keyword.rule, word.text), word.text);
    for (const std::string& word : keyword.quiet) EXPECT_EQ(ValueByRule(keyword.rule, word), word);
    EXPECT_EQ(keyword.words.empty(), keyword.otherwise.empty());
  }
}

}  // namespace
}  // namespace ringstay
