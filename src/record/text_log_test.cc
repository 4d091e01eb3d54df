#include "record/text_log.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

std::string Record(const std::string& day, const std::string& number, const std::string& caller) {
  return EncodeTextLogEntry(TextLogEntry{day, number, caller});
}

TEST(TextLogTest, ARecordIsOneLineOfFixedSizeWithItsFieldsInPlace) {
  const std::string record = Record("20270103", "+15551234567", "Jane Caller");
  ASSERT_EQ(record.size(), kTextLogRecordSize);
  EXPECT_EQ(record.substr(0, 22), "20270103 +15551234567 ");
  EXPECT_EQ(record.substr(26, 11), "Jane Caller");
  EXPECT_EQ(record.substr(62), "\r\n");
  // A long name is cut, and a control character in it cannot break the line.
  const std::string cut = Record("20270103", "+15551234567", std::string(50, 'x') + "\n");
  ASSERT_EQ(cut.size(), kTextLogRecordSize);
  EXPECT_EQ(cut.find('\n'), kTextLogRecordSize - 1);
}

TEST(TextLogTest, CountsTodaysRecordsForTheNumberTheCallerAndInAll) {
  const std::string bytes = Record("20270102", "+15551234567", "Jane Caller") +  // yesterday
                            Record("20270103", "+15551234567", "JANE CALLER") +
                            Record("20270103", "+15559999999", "jane caller") +
                            Record("20270103", "+15551234567", "Other One") +
                            std::string("20270103 +1555");  // a part record, cut short
  const TextCounts counts = CountTextLog(bytes, "20270103", "+15551234567", "Jane Caller");
  EXPECT_EQ(counts.inAll, 3);
  EXPECT_EQ(counts.toNumber, 2);
  EXPECT_EQ(counts.forCaller, 2);
  EXPECT_TRUE(counts.otherDays);
  EXPECT_EQ(TextLogRecordsOf(bytes, "20270103").size(), 3 * kTextLogRecordSize);
  EXPECT_FALSE(CountTextLog(TextLogRecordsOf(bytes, "20270103"), "20270103", "+1", "x").otherDays);
}

TEST(TextLogTest, EachLimitIsReachedAtItsCountAndZeroAllowsNone) {
  const struct {
    TextCounts counts;
    int each, all;
    TextLimit reached;
  } cases[] = {
      {{0, 0, 0}, 3, 50, TextLimit::kNone},   {{2, 2, 49}, 3, 50, TextLimit::kNone},
      {{3, 0, 3}, 3, 50, TextLimit::kNumber}, {{0, 3, 3}, 3, 50, TextLimit::kCaller},
      {{0, 0, 50}, 3, 50, TextLimit::kAll},   {{0, 0, 0}, 0, 50, TextLimit::kNumber},
      {{0, 0, 0}, 3, 0, TextLimit::kAll},     {{0, 0, 0}, -1, 50, TextLimit::kNumber},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LimitReached(c.counts, c.each, c.all), c.reached)
        << c.counts.toNumber << " " << c.counts.forCaller << " " << c.counts.inAll;
  }
}

}  // namespace
}  // namespace ringstay
