// The in-place string routines.
#include "support/strings.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

// Pins the string routines byte by byte, including the empty string and bytes above 127.
// RemoveChar is judged on its returned count, the unchanged length and the front part separately,
// as the bytes behind the survivors are left over. FindCharClass is tested on chosen positions and
// then over all 256 byte values.
TEST(UpperCaseInPlace, TurnsOnlyLettersAToZIntoCapitals) {
  // The backtick and the brace sit just outside a to z in ASCII, so a range test that is off by
  // one at either end would change them.
  std::string s = "abz-09AZ\xE9{`";
  UpperCaseInPlace(s);
  EXPECT_EQ(s, "ABZ-09AZ\xE9{`");
  std::string empty;
  UpperCaseInPlace(empty);
  EXPECT_EQ(empty, "");
}

TEST(ReverseInPlace, SwapsFromBothEnds) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"10110001", "10001101"}, {"abc", "cba"}, {"x", "x"}, {"", ""}, {"ab", "ba"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string s = c.input;
    ReverseInPlace(s);
    EXPECT_EQ(s, c.expected);
  }
}

TEST(RemoveChar, MovesSurvivorsToTheFrontAndReportsTheirCount) {
  const struct {
    std::string input;
    std::string removed;
    int kept;
    std::string front;
  } cases[] = {
      {"ab cd e", " ", 5, "abcde"},
      {"=====", "=", 0, ""},
      {"", "x", 0, ""},
      {"--a--b--", "-", 2, "ab"},  // runs go whole, at either end too
      {"a-b", "-x", 2, "ab"},      // only the first byte of the character string counts
      {"abc", "", 3, "abc"},       // no byte to remove
      {"\xFF"
       "a\xFF",
       "\xFF", 1, "a"},  // bytes above 127 are bytes like any other
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string s = c.input;
    const int kept = RemoveChar(s, c.removed);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(s.size(), c.input.size()) << "the string keeps its length";
    // Only the first kept bytes are compared; what follows them is leftover, so "a-b" holds "abb"
    // after the call.
    EXPECT_EQ(s.substr(0, static_cast<size_t>(kept)), c.front);
  }
}

TEST(RemoveChar, WithoutCharCutsTheString) {
  // Only the dash goes; the brackets and the blank stay, and the cut leaves no leftover byte at
  // the end.
  EXPECT_EQ(WithoutChar("(555) 123-4567", '-'), "(555) 1234567");
  EXPECT_EQ(UpperCased("atdt"), "ATDT");
}

// Positions count from 1, which leaves 0 free to mean that no byte matched. Masks may join
// classes: in "..x" the dots are punctuation, so letter plus digit first matches at 3.
TEST(FindCharClass, FindsTheFirstByteOfAClassInTheMask) {
  const struct {
    std::string input;
    int mask;
    int position;
  } cases[] = {
      {"PORT 2", kClassBlank, 5},
      {"SYSOPNAME", kClassBlank, 0},
      {"", kClassBlank, 0},
      {"a1", kClassDigit, 2},
      {"a1", kClassLetter, 1},
      {"..x", kClassLetter | kClassDigit, 3},
      {"ab\tc", kClassControl, 3},
      {"ab\x7F", kClassControl, 3},
      {"a\x80", kClassHigh, 2},
      {"a\xFF", kClassHigh, 2},
      {"a!", kClassPunctuation, 2},
      {"a~", kClassPunctuation, 2},
      {"a b", kClassBlank + 256, 2},  // bits above the low eight are ignored
      {"a b", 256, 0},
      {"\tb", kClassBlank, 0},  // a tab is not a blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input + " mask " + std::to_string(c.mask));
    EXPECT_EQ(FindCharClass(c.input, c.mask), c.position);
  }
}

TEST(FindCharClass, EveryByteBelongsToExactlyOneClass) {
  for (int byte = 0; byte < 256; ++byte) {
    // Building the string from a count and a byte gives byte 0 a length of one too, where a C
    // string literal would come out empty.
    const std::string s(1, static_cast<char>(byte));
    int classes = 0;
    // On a one-byte string each call returns 1 for a match and 0 otherwise, so the sum counts the
    // classes that claim the byte.
    for (int bit = 0; bit < 6; ++bit) classes += FindCharClass(s, 1 << bit);
    EXPECT_EQ(classes, 1) << "byte " << byte;
  }
}

}  // namespace
}  // namespace ringstay
