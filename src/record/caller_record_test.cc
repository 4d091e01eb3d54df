// The caller record's layout: field offsets, counted texts and little-endian words.
#include "record/caller_record.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

CallerRecord Patterned() {
  CallerRecord record;
  for (size_t i = 0; i < kCallerRecordSize; ++i) record.bytes[i] = static_cast<uint8_t>(i * 13 + 5);
  return record;
}

TEST(CallerRecord, FieldsSitAtTheirOffsets) {
  CallerRecord record;
  record.bytes[0] = 0x60;  // 2400 = 0x0960
  record.bytes[1] = 0x09;
  record.bytes[373] = 0x32;
  record.bytes[435] = 0xFF;
  record.bytes[436] = 0xFF;
  record.bytes[445] = 0x2A;
  record.bytes[446] = 0x01;
  for (int set = 0; set < 4; ++set)
    record.bytes[361 + static_cast<size_t>(set)] = static_cast<uint8_t>(0xA0 + set);
  const struct {
    CountedText field;
    std::string (CallerRecord::*read)() const;
  } texts[] = {
      {kCallerNameField, &CallerRecord::callerName}, {kLocationField, &CallerRecord::location},
      {kPasswordField, &CallerRecord::password},     {kDataPhoneField, &CallerRecord::dataPhone},
      {kHomePhoneField, &CallerRecord::homePhone},
  };
  const size_t offsets[] = {241, 277, 303, 319, 332};
  const size_t widths[] = {35, 25, 15, 12, 12};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(offsets[i]);
    EXPECT_EQ(texts[i].field.offset, offsets[i]);
    EXPECT_EQ(texts[i].field.width, widths[i]);
    record.bytes[offsets[i]] = 2;
    record.bytes[offsets[i] + 1] = 'a';
    record.bytes[offsets[i] + 2] = static_cast<uint8_t>('0' + i);
    EXPECT_EQ((record.*texts[i].read)(), std::string("a") + static_cast<char>('0' + i));
  }
  EXPECT_EQ(record.baud(), 2400);
  EXPECT_EQ(record.securityLevel(), 50);
  EXPECT_EQ(record.timeLimit(), -1);
  EXPECT_EQ(record.userRecordNumber(), 298);
  for (int set = 0; set < 4; ++set) EXPECT_EQ(record.flags(set), 0xA0 + set);
}

TEST(CallerRecord, CountedTextReadsAtMostItsWidth) {
  const struct {
    uint8_t length;
    size_t expected;
  } cases[] = {{0, 0}, {1, 1}, {35, 35}, {36, 35}, {40, 35}, {255, 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.length));
    CallerRecord record = Patterned();
    record.bytes[241] = c.length;
    const std::string name = record.callerName();
    ASSERT_EQ(name.size(), c.expected);
    for (size_t i = 0; i < name.size(); ++i)
      EXPECT_EQ(static_cast<uint8_t>(name[i]), record.bytes[242 + i]);
  }
}

TEST(CallerRecord, SetTextCutsOrPadsAndTouchesOnlyItsField) {
  const struct {
    std::string text;
    uint8_t length;
    std::string area;
  } cases[] = {
      {"5551234567890", 12, "555123456789"},
      {"555-1234", 8, "555-1234    "},
      {"5551234", 7, "5551234     "},
      {"", 0, "            "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CallerRecord before = Patterned();
    CallerRecord record = before;
    record.SetText(kDataPhoneField, c.text);
    EXPECT_EQ(record.bytes[319], c.length);
    EXPECT_EQ(std::string(record.bytes.begin() + 320, record.bytes.begin() + 332), c.area);
    EXPECT_EQ(record.dataPhone(), c.text.substr(0, 12));
    for (size_t i = 0; i < kCallerRecordSize; ++i) {
      if (i < 319 || i > 331) {
        ASSERT_EQ(record.bytes[i], before.bytes[i]) << "byte " << i;
      }
    }
  }
}

TEST(CallerRecord, WordsAreLittleEndianAndLeaveTheirNeighbours) {
  const CallerRecord before = Patterned();
  CallerRecord record = before;
  record.setSecurityLevel(-2);
  record.setTimeLimit(0x1234);
  EXPECT_EQ(record.bytes[373], 0xFE);
  EXPECT_EQ(record.bytes[374], 0xFF);
  EXPECT_EQ(record.bytes[435], 0x34);
  EXPECT_EQ(record.bytes[436], 0x12);
  EXPECT_EQ(record.securityLevel(), -2);
  EXPECT_EQ(record.bytes[372], before.bytes[372]);
  EXPECT_EQ(record.bytes[375], before.bytes[375]);
  EXPECT_EQ(record.bytes[434], before.bytes[434]);
  EXPECT_EQ(record.bytes[437], before.bytes[437]);
}

}  // namespace
}  // namespace ringstay
