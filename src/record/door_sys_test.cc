// DOOR.SYS as hosts write it: the fields read, and the two lines written back.
#include "record/door_sys.h"

#include <gtest/gtest.h>

#include <map>

#include "fixtures/scenario.h"
#include "record/password.h"

namespace ringstay {
namespace {

// `count` lines as a host writes them; `set` gives lines their values (counted from 1).
std::string DoorSys(size_t count, const std::map<size_t, std::string>& set,
                    const std::string& lineEnd = "\r\n") {
  std::string text;
  for (size_t line = 1; line <= count; ++line) {
    const auto value = set.find(line);
    // The last line gets its end too. Cases about a file whose last line has no end, or a half
    // one, spell out their text instead of calling this.
    text += (value != set.end() ? value->second : "L" + std::to_string(line)) + lineEnd;
  }
  return text;
}

const std::map<size_t, std::string> kCaller = {
    {1, "COM1:"},         {2, "38400"},         {10, "John Smith"}, {11, "Springfield, IL"},
    {12, "555-987-6543"}, {13, "555-123-4567"}, {14, "Hunter2"},    {15, "20"},
    {19, "45"},           {23, "ACIZ"},         {26, "40213"}};

std::string Repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

std::map<size_t, std::string> With(std::map<size_t, std::string> lines, size_t line,
                                   const std::string& value) {
  // Replaces the value of a line already in the map, or gives one to a line that would otherwise
  // hold its filler.
  lines[line] = value;
  return lines;
}

// Line 23 as Synchronet writes it: each letter in its own column of 26, blanks between.
std::string InColumns(const std::string& letters) {
  std::string line(26, ' ');
  for (char letter : letters) line[static_cast<size_t>(letter - 'A')] = letter;
  return line;
}

TEST(DoorSys, FieldsOfTheFilesHostsWrite) {
  const struct {
    const char* what;
    std::string text;
    int32_t baud;
    const char* password;
    bool known;
    size_t lines;
  } cases[] = {
      {"52 lines", DoorSys(52, kCaller), 38400, "Hunter2", true, 52},
      {"31 lines", DoorSys(31, kCaller), 38400, "Hunter2", true, 31},
      {"LF alone", DoorSys(52, kCaller, "\n"), 38400, "Hunter2", true, 52},
      {"blanks around values", DoorSys(52, With(kCaller, 14, "  Hunter2 ")), 38400, "Hunter2", true,
       52},
      {"a stand-in password", DoorSys(52, With(kCaller, 14, "NOPE")), 38400, "NOPE", false, 52},
      {"an empty password", DoorSys(52, With(kCaller, 14, "")), 38400, "", false, 52},
      {"a local caller", DoorSys(52, With(kCaller, 1, "COM0:")), 0, "Hunter2", true, 52},
      {"rate 0", DoorSys(52, With(kCaller, 2, "0")), 0, "Hunter2", true, 52},
      {"115200", DoorSys(52, With(kCaller, 2, "115200")), 115200, "Hunter2", true, 52},
      // A remote caller whose rate is not given is not taken for a local one.
      {"no rate", DoorSys(52, With(kCaller, 2, "")), -1, "Hunter2", true, 52},
      {"Ctrl-Z at the very end", DoorSys(31, kCaller) + "\x1A\x1A", 38400, "Hunter2", true, 31},
      // A digest of the password may hold any byte; the lines after it are still read.
      {"a Ctrl-Z inside a line", DoorSys(52, With(kCaller, 14, "Hun\x1Ater2")), 38400,
       "Hun\x1Ater2", true, 52},
      {"a tab is no padding", DoorSys(52, With(kCaller, 14, " \tHunter2 ")), 38400, "\tHunter2",
       true, 52},
      {"Maximus's stand-in", DoorSys(52, With(kCaller, 14, "<encrypted>")), 38400, "<encrypted>",
       false, 52},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t lines = 0;
    CallerRecord record;
    record.layout = RecordLayout::kDoorSys;
    record.fields = DecodeDoorSys(c.text, lines);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(record.baud(), c.baud);
    EXPECT_EQ(record.callerName(), "John Smith");
    EXPECT_EQ(record.location(), "Springfield, IL");
    EXPECT_EQ(record.homePhone(), "555-987-6543");
    EXPECT_EQ(record.dataPhone(), "555-123-4567");
    EXPECT_EQ(record.password(), c.password);
    EXPECT_EQ(PasswordKnown(record), c.known);
    EXPECT_EQ(record.securityLevel(), 20);
    EXPECT_EQ(record.timeLimit(), 45);
    EXPECT_EQ(record.flags(0), 0x05);  // A and C
    EXPECT_EQ(record.flags(1), 0x01);  // I
    EXPECT_EQ(record.flags(3), 0x02);  // Z
    EXPECT_EQ(record.userRecordNumber(), 40213) << "more than a signed word holds";
  }
}

// The numbers of the file: a sign and digits, reading stops at any other character (a
// point too); a level or time beyond a signed word is held at its end, a rate or user
// record number at 32 bits; a negative rate is a remote caller's unknown one.
TEST(DoorSys, NumbersAsTheLinesHoldThem) {
  const struct {
    const char* what;
    size_t line;
    std::string value;
    int32_t read;
  } cases[] = {
      {"level", 15, "20", 20},
      {"level with a sign", 15, "+20", 20},
      {"level beyond a word", 15, "99999", 32767},
      {"level below a word", 15, "-40000", -32768},
      {"level with a fraction", 15, "20.9", 20},
      {"level after a tab", 15, "\t 20", 20},
      {"level with words after it", 15, "20 (normal)", 20},
      {"level without digits", 15, "normal", 0},
      {"level of a lone sign", 15, "-", 0},
      {"minutes", 19, "45", 45},
      {"minutes beyond a word", 19, "123456789012", 32767},
      {"rate with words after it", 2, "2400 BPS", 2400},
      {"rate beyond 32 bits", 2, "99999999999", 2147483647},
      {"negative rate", 2, "-2400", -1},
      {"rate without digits", 2, "fast", -1},
      {"rate with a fraction", 2, "2400.5", 2400},
      {"user record beyond a word", 26, "40213", 40213},
      {"user record beyond 32 bits", 26, "99999999999", 2147483647},
      {"negative user record", 26, "-7", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t lines = 0;
    const CallerFields fields = DecodeDoorSys(DoorSys(52, With(kCaller, c.line, c.value)), lines);
    const int32_t read = c.line == 2    ? fields.baud
                         : c.line == 15 ? fields.securityLevel
                         : c.line == 19 ? fields.timeLimit
                                        : fields.userRecordNumber;
    EXPECT_EQ(read, c.read);
  }
}

TEST(DoorSys, MissingLinesReadAsEmpty) {
  size_t lines = 0;
  const CallerFields fields = DecodeDoorSys("COM2:\r\n19200\r\n", lines);
  EXPECT_EQ(lines, 2u);
  EXPECT_EQ(fields.baud, 19200);
  EXPECT_EQ(fields.callerName, "");
  EXPECT_EQ(fields.password, "");
  EXPECT_EQ(fields.securityLevel, 0);
}

TEST(DoorSys, ToldByItsNameOrItsFirstLine) {
  // Only the last part of the path counts, in either case, and it must match to its end: a further
  // ".bak" makes it another file.
  EXPECT_TRUE(IsDoorSysName("DOOR.SYS"));
  EXPECT_TRUE(IsDoorSysName("/bbs/node1/door.sys"));
  EXPECT_FALSE(IsDoorSysName("door.sys.bak"));
  EXPECT_FALSE(IsDoorSysName("exitinfo.bbs"));
  // The first line counts only when its end is there, so "COM1:" alone is refused. The colon may
  // be left out and blanks may stand around the port, but a digit must follow COM. The bytes 0x60
  // 0x09 are how a binary record starts at 2400 baud: the little-endian word 0x0960.
  const struct {
    const char* start;
    bool doorSys;
  } cases[] = {
      {"COM1:\r\n", true},  {"com0:\n", true},
      {"COM12\r\n", true},  {" COM3: \r\n", true},
      {"COM1:", false},     {"COM:\r\n", false},
      {"CON1:\r\n", false}, {"COMX:\r\n", false},
      {"\x60\x09", false},  {"COM1                 \r\n", false},  // longer than a port line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(LooksLikeDoorSys(c.start), c.doorSys);
  }
}

// The file the tools make reads back as the fields it was made of.
TEST(DoorSys, MadeFileReadsBackAsItsFields) {
  CallerFields remote;
  remote.baud = 38400;
  remote.callerName = "John Smith";
  remote.location = "Springfield, IL";
  remote.password = "Hunter2";
  remote.dataPhone = "555-123-4567";
  remote.homePhone = "555-987-6543";
  remote.flags = {0x05, 0x01, 0x00, 0x02};
  remote.securityLevel = 20;
  remote.timeLimit = 45;
  remote.userRecordNumber = 40213;
  CallerFields local = remote;
  local.baud = 0;
  for (const CallerFields& fields : {remote, local}) {
    SCOPED_TRACE(fields.baud);
    const std::string text = EncodeDoorSys(fields);
    EXPECT_TRUE(LooksLikeDoorSys(text));
    size_t lines = 0;
    EXPECT_EQ(DecodeDoorSys(text, lines), fields);
    EXPECT_EQ(lines, 52u);
  }
}

TEST(DoorSys, FlagLettersRunFromSetABitZeroToSetDBitOne) {
  EXPECT_EQ(FlagLetters({0x81, 0x00, 0x00, 0x00}), "AH");
  // Set 1 bit 0 is letter 8 (I), set 2 bit 7 is letter 16 + 7 = 23 (X), and set 3 bit 1 is letter
  // 24 + 1 = 25 (Z).
  EXPECT_EQ(FlagLetters({0x00, 0x01, 0x80, 0x02}), "IXZ");
  EXPECT_EQ(FlagLetters({0xFF, 0xFF, 0xFF, 0xFF}), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(FlagLetters({0x00, 0x00, 0x00, 0xFC}), "") << "no letter past Z";
  // The way back takes letters in any order and case and passes over whatever is not a letter.
  EXPECT_EQ(FlagsFromLetters("zA-1,i"), (std::array<uint8_t, 4>{0x01, 0x01, 0x00, 0x02}));
}

TEST(DoorSys, TheUpgradeChangesLines15And23AndNothingElse) {
  const struct {
    const char* what;
    std::string before;
    uint8_t changed;
    std::string after;
  } cases[] = {
      {"level and flags", DoorSys(52, kCaller), kChangedSecurityLevel | kChangedFlagsA,
       DoorSys(52, With(With(kCaller, 15, "90"), 23, "BIZ"))},
      {"level only", DoorSys(52, kCaller, "\n"), kChangedSecurityLevel | kChangedTimeLimit,
       DoorSys(52, With(kCaller, 15, "90"), "\n")},
      {"flags only", DoorSys(31, kCaller), kChangedFlagsA << 3,
       DoorSys(31, With(kCaller, 23, "BIZ"))},
      {"no line the host reads", DoorSys(52, kCaller), kChangedDataPhone | kChangedTimeLimit,
       DoorSys(52, kCaller)},
      {"lines the file lacks are added", DoorSys(14, kCaller), kChangedSecurityLevel,
       DoorSys(15, With(kCaller, 15, "90"))},
      {"after a last line without its end", "COM1:\r\n2400", kChangedFlagsA,
       "COM1:\r\n2400\r\n" + Repeated("\r\n", 20) + "BIZ\r\n"},
      {"after a last line that ends in a lone CR", "COM1:\n2400\r", kChangedFlagsA,
       "COM1:\n2400\r\n" + Repeated("\n", 20) + "BIZ\n"},
      {"before a Ctrl-Z", DoorSys(31, kCaller) + "\x1A", kChangedSecurityLevel,
       DoorSys(31, With(kCaller, 15, "90")) + "\x1A"},
      // The host's own form of line 23 is kept: its columns, its width.
      {"letters in Synchronet's columns", DoorSys(52, With(kCaller, 23, InColumns("ACIZ"))),
       kChangedFlagsA, DoorSys(52, With(kCaller, 23, InColumns("BIZ")))},
      {"letters filled out with blanks", DoorSys(52, With(kCaller, 23, "ACIZ      ")),
       kChangedFlagsA, DoorSys(52, With(kCaller, 23, "BIZ       "))},
      {"letters in lower case", DoorSys(52, With(kCaller, 23, "a c")), kChangedFlagsA,
       DoorSys(52, With(kCaller, 23, InColumns("BIZ")))},
      {"conference numbers in place of letters", DoorSys(52, With(kCaller, 23, "1234567")),
       kChangedFlagsA, DoorSys(52, With(kCaller, 23, "BIZ"))},
  };
  CallerFields fields;
  fields.securityLevel = 90;
  fields.flags = {0x02, 0x01, 0x00, 0x02};  // B, I, Z
  fields.timeLimit = 120;
  fields.dataPhone = "5550001111";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.before;
    EncodeDoorSysChanges(fields, c.changed, text);
    EXPECT_EQ(text, c.after);
  }
}

// A flag setting that gives the caller the letters the file holds already changes
// nothing the host reads: the host's line stays byte for byte, whatever its form.
TEST(DoorSys, FlagsThatKeepTheirLettersLeaveLine23AsWritten) {
  CallerFields fields;
  fields.securityLevel = 20;
  fields.flags = {0x05, 0x01, 0x00, 0x02};  // A, C, I, Z
  for (const std::string& line23 : {InColumns("ACIZ"), std::string("ACIZ"), std::string("zica ")}) {
    SCOPED_TRACE(line23);
    const std::string before = DoorSys(52, With(kCaller, 23, line23));
    std::string text = before;
    EncodeDoorSysChanges(fields, kChangedAnyFlags, text);
    EXPECT_EQ(text, before);
    // The bits past Z have no letter: setting them changes no line either.
    fields.flags[3] = 0xFE;
    EncodeDoorSysChanges(fields, kChangedFlagsA << 3, text);
    EXPECT_EQ(text, before);
    fields.flags[3] = 0x02;
  }
}

}  // namespace
}  // namespace ringstay
