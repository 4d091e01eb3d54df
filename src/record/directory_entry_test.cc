// A directory record as it is made and read back: each field at its place, cut or padded
// to its width.
#include "record/directory_entry.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(DirectoryEntry, ReadsBackWhatWasWritten) {
  const struct {
    const char* number;
    std::string name;
    const char* phone;  // the field as stored
    std::string nameRead;
    const char* numberRead;
  } kCases[] = {
      {"5551234567", "John Smith", "5551234567  ", "John Smith", "5551234567"},
      {"1234567890123", "Jane", "123456789012", "Jane", "123456789012"},  // cut to 12
      {"555-123-4567", std::string(40, 'n'), "555-123-4567", std::string(35, 'n'), "5551234567"},
      {"", "", "            ", "", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.number);
    const DirectoryEntry entry =
        MakeDirectoryEntry(c.number, DirectoryNameField(c.name), "12-31-99", 40213);
    EXPECT_EQ(entry.phone(), c.phone);
    EXPECT_EQ(EntryName(entry), c.nameRead);
    EXPECT_EQ(EntryNumber(entry), c.numberRead);
    EXPECT_EQ(EntryDate(entry), "12-31-99");
    EXPECT_EQ(EntryUserRecord(entry), 40213);
    EXPECT_EQ(entry.Bytes().substr(kDirectorySpareAt), std::string(2, '\0'));
  }
  EXPECT_EQ(DirectoryDate(DateTime{1999, 12, 31}), "12-31-99");
}

TEST(DirectoryEntry, DatesAreMonthDayYearWithRealMonthsAndDays) {
  const struct {
    const char* date;
    bool valid;
  } kCases[] = {
      {"03-07-91", true},  {"12-31-99", true},   {"13-01-99", false}, {"00-10-99", false},
      {"01-32-99", false}, {"01-00-99", false},  {"1-1-99", false},   {"01/01/99", false},
      {"01-01-9x", false}, {"01-01-991", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(ValidDirectoryDate(c.date), c.valid);
  }
}

}  // namespace
}  // namespace ringstay
