// The command line of VALIDCOMMAND: its placeholders, and the flags as bits.
#include "app/valid_command.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(ValidCommandLine, PlaceholdersAreReplacedOnceEach) {
  const struct {
    std::string word;
    std::string result;
  } cases[] = {
      {"--user={user}", "--user=42"},
      {"{security}/{number}", "50/5551234"},
      {"{user}{user}", "4242"},
      {"{USER} {other} {user", "{USER} {other} {user"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(ReplacePlaceholders(c.word, "42", "50", "5551234"), c.result);
  }
  // A value is not read again for placeholders of its own.
  EXPECT_EQ(ReplacePlaceholders("{user}", "{number}", "", "5551234"), "{number}");
}

TEST(ValidCommandLine, AFailureSaysWhatIsOnFile) {
  const struct {
    ValidationOnFile onFile;
    std::string text;
  } cases[] = {
      {{true, true},
       "Number 5551234 recorded and caller record upgraded; the BBS's own user base was not "
       "changed: apply the upgrade by hand"},
      {{true, false},
       "Number 5551234 recorded; the BBS's own user base was not changed: apply the upgrade by "
       "hand"},
      {{false, true},
       "Caller record upgraded; the BBS's own user base was not changed: apply the upgrade by "
       "hand"},
      {{false, false}, "The BBS's own user base was not changed: apply the upgrade by hand"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LeftOnFileText(c.onFile, "5551234", " "), c.text);
  }
}

TEST(ValidCommandLine, FlagsAreFourGroupsOfBitsHighBitFirst) {
  CallerRecord record;
  record.fields.flags = {0x81, 0x00, 0xFF, 0x04};
  EXPECT_EQ(FlagBits(record), "10000001 00000000 11111111 00000100");
}

}  // namespace
}  // namespace ringstay
