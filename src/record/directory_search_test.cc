// The directory's duplicate rule as a table; the quick refusal of the search against the
// rules written out plainly, over phone fields of digits, blanks, dashes and brackets in
// every arrangement; and the search of a file through blocks whose edges cut records
// anywhere.
#include "record/directory_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/random_file.h"
#include "record/directory_entry.h"
#include "record/number_rules.h"

namespace ringstay {
namespace {

std::string LastSevenOf(const std::string& number) {
  return number.size() <= 7 ? number : number.substr(number.size() - 7);
}

bool PlainHolds(const std::string& field, const std::string& chosen) {
  const size_t first = field.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? ""
                                  : field.substr(first, field.find_last_not_of(' ') - first + 1);
  const std::string stored = CleanPhoneNumber(trimmed);
  return stored == chosen || LastSevenOf(stored) == chosen || stored == LastSevenOf(chosen);
}

std::string Field(const std::string& phone) { return phone + std::string(12 - phone.size(), ' '); }

TEST(IsDirectoryDuplicate, WholeNumberOrLastSevenEitherWay) {
  const struct {
    const char* stored;
    const char* chosen;
    bool duplicate;
  } kCases[] = {
      {"5551234567", "5551234567", true},
      {"5551234567", "1234567", true},  // the stored number's last seven
      {"1234567", "5551234567", true},  // the chosen number's last seven
      {"1234567", "5561234567", true},
      {"5551234567", "5561234567", false},  // different area code, ten digits each
      {"555-123-4567", "5551234567", true},
      {"(555)1234567", "1234567", true},
      {"5551234568", "5551234567", false},
      {"", "5551234567", false},             // an unused field
      {"555 1234567", "5551234567", false},  // an inner blank is not removed
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.stored) + " vs " + c.chosen);
    EXPECT_EQ(c.duplicate, IsDirectoryDuplicate(Field(c.stored), c.chosen));
  }
}

TEST(IsDirectoryDuplicate, BlanksOffBothEnds) {
  EXPECT_TRUE(IsDirectoryDuplicate("  5551234567", "5551234567"));
  EXPECT_TRUE(IsDirectoryDuplicate(" 555-1234   ", "5551234"));
}

// The bytes after the field are a name's length and a name, not blanks: a field that
// runs to its last byte must be found without them.
std::string Record(const std::string& field) {
  return field + "\x08 x" + std::string(kDirectoryEntrySize - field.size() - 3, ' ');
}

TEST(AnyRecordHolds, AgreesWithThePlainRuleOnEveryKindOfField) {
  // The last has a blank inside, which the comparison keeps.
  const std::string chosen[] = {"5551234567", "1234567", "567", "7", "555123456789012", "5 67"};
  // The digits of the numbers, often enough that fields end in their endings.
  const std::string alphabet = "5556712345671234567  --()9";
  std::vector<RecordScan> scans;
  for (const RecordScan scan : {RecordScan::kBaseline, RecordScan::kWide}) {
    if (ProcessorRuns(scan)) scans.push_back(scan);
  }
  std::mt19937 random(19910307);
  for (int round = 0; round < 100000; ++round) {
    // One to three records: the wide scan takes them in pairs, and an odd one alone.
    std::string records;
    std::vector<std::string> fields;
    for (size_t count = 1 + random() % 3; count > 0; --count) {
      std::string field(kDirectoryPhoneWidth, ' ');
      const size_t used = random() % (kDirectoryPhoneWidth + 1);
      for (size_t i = 0; i < used; ++i) field[i] = alphabet[random() % alphabet.size()];
      if (random() % 4 == 0) std::rotate(field.begin(), field.begin() + random() % 12, field.end());
      fields.push_back(field);
      records += Record(field);
    }
    for (const std::string& number : chosen) {
      bool expected = false;
      for (const std::string& field : fields) expected = expected || PlainHolds(field, number);
      for (const RecordScan scan : scans) {
        if (AnyRecordHoldsBy(scan, records, number) != expected) {
          FAIL() << testing::PrintToString(fields) << " with " << number << " by scan "
                 << static_cast<int>(scan);
        }
      }
    }
  }
}

TEST(SearchDirectory, RecordsCutByBlockEdgesAndSearchesFromAnOffset) {
  const std::string path =
      testing::TempDir() + "/directory_search_" + std::to_string(::getpid()) + ".dat";
  std::string content;
  for (int i = 0; i < 40; ++i) content += Record("7770" + std::to_string(100000 + i) + "  ");
  const std::string holding = Record("555-123-4567");
  for (const size_t at : {0, 1, 17, 39}) {
    std::string file = content;
    file.replace(at * kDirectoryEntrySize, kDirectoryEntrySize, holding);
    file += "partial";  // a trailing partial record is not looked at
    std::ofstream(path, std::ios::binary) << file;
    RandomFile directory;
    ASSERT_TRUE(directory.Open(DosFiles(), path).ok());
    for (const size_t blockSize : {1, 7, 59, 60, 61, 4096, 131072}) {
      FileBlock block(blockSize);
      for (const uint64_t from : {uint64_t{0}, uint64_t{17 * 60}, uint64_t{40 * 60}}) {
        SCOPED_TRACE(testing::Message() << "record " << at << ", block " << blockSize
                                        << ", from " << from);
        bool holds = false;
        uint64_t end = 0;
        ASSERT_TRUE(SearchDirectory(directory, from, block, "5551234567", holds, end).ok());
        EXPECT_EQ(at * kDirectoryEntrySize >= from, holds);
        if (!holds) {
          EXPECT_EQ(file.size(), end);
        }
      }
    }
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace ringstay
