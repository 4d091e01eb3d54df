// The words of a command line written in the configuration.
#include "support/command_words.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

// Runs SplitCommandWords over a table and compares whole word lists, so a missing, extra or
// wrongly joined word fails the row. A quote only switches grouping and does not end a word, which
// is why x"y z" gives the single word "xy z".
TEST(CommandWords, SplitOnBlanksAndQuotesGroup) {
  const struct {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"wwivutil users asv --user={user}", {"wwivutil", "users", "asv", "--user={user}"}},
      {"  a \t b  ", {"a", "b"}},
      {"run \"two words\" x\"y z\"", {"run", "two words", "xy z"}},
      {"say \"\" end", {"say", "", "end"}},
      {"open \"never closed", {"open", "never closed"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCommandWords(c.text), c.words);
  }
}

}  // namespace
}  // namespace ringstay
