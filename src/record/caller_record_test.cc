// Counted texts, and a data phone cut to what its layout's field holds.
#include "record/caller_record.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"
#include "record/exitinfo_layouts.h"

namespace ringstay {
namespace {

TEST(CountedText, ReadsAtMostItsWidth) {
  const struct {
    uint8_t length;
    size_t expected;
  } cases[] = {{0, 0}, {1, 1}, {35, 35}, {36, 35}, {40, 35}, {255, 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.length));
    std::string bytes = PatternBytes(1493);
    bytes[241] = static_cast<char>(c.length);
    EXPECT_EQ(ReadCountedText(bytes, kCallerNameField), bytes.substr(242, c.expected));
  }
  // A field past the end of a short buffer reads as the zeros it would have there.
  EXPECT_EQ(ReadCountedText(std::string(10, '\x05'), kCallerNameField), "");
}

TEST(CountedText, WriteCutsOrPadsAndTouchesOnlyItsField) {
  const CountedText field{319, 12};
  const struct {
    std::string text;
    uint8_t length;
    std::string area;
  } cases[] = {
      {"5551234567890", 12, "555123456789"},
      {"555-1234", 8, "555-1234    "},
      {"", 0, "            "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = PatternBytes(1493);
    std::string bytes = before;
    WriteCountedText(bytes, field, c.text);
    EXPECT_EQ(static_cast<uint8_t>(bytes[319]), c.length);
    EXPECT_EQ(bytes.substr(320, 12), c.area);
    EXPECT_EQ(bytes.substr(0, 319), before.substr(0, 319));
    EXPECT_EQ(bytes.substr(332), before.substr(332));
  }
}

TEST(CallerRecord, DataPhoneIsCutToWhatItsLayoutHolds) {
  const std::string typed = "123456789012345678";
  const struct {
    RecordLayout layout;
    size_t kept;
  } cases[] = {
      {RecordLayout::kRemoteAccess1, 12},
      {RecordLayout::kQuickBbs, 12},
      {RecordLayout::kRemoteAccess2, 15},
      {RecordLayout::kDoorSys, typed.size()},  // a line of its own, never written back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    CallerRecord record;
    record.layout = c.layout;
    record.setDataPhone(typed);
    EXPECT_EQ(record.dataPhone(), typed.substr(0, c.kept));
    EXPECT_EQ(record.changed, kChangedDataPhone);
  }
}

}  // namespace
}  // namespace ringstay
