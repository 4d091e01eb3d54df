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

TEST(ValidCommandLine, FlagsAreFourGroupsOfBitsHighBitFirst) {
  CallerRecord record;
  record.fields.flags = {0x81, 0x00, 0xFF, 0x04};
  EXPECT_EQ(FlagBits(record), "10000001 00000000 11111111 00000100");
}

}  // namespace
}  // namespace ringstay
