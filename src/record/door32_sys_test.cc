// DOOR32.SYS as hosts write it: the caller's fields, the line it names, and the layout
// told by the file's name alone.
#include "record/door32_sys.h"

#include <gtest/gtest.h>

#include "record/drop_file.h"
#include "record/password.h"
#include "record/record_refusal.h"

namespace ringstay {
namespace {

std::string Lines(std::initializer_list<const char*> lines, const char* lineEnd = "\r\n") {
  std::string text;
  for (const char* line : lines) text += std::string(line) + lineEnd;
  return text;
}

TEST(Door32Sys, FieldsAndLineOfTheFilesHostsWrite) {
  const struct {
    const char* what;
    std::string text;
    int32_t baud;
    const char* name;
    std::optional<Door32CommType> commType;
    int handle;
  } cases[] = {
      {"a telnet socket", Lines({"2", "7", "38400", "BBS 1.0", "12", "Ann Caller", "ann", "20",
                                 "45", "1", "3"}),
       38400, "Ann Caller", Door32CommType::kTelnet, 7},
      {"the host's terminal, LF alone, rate 0", Lines({"0", "0", "0", "BBS", "1", " Bo Lee ",
                                                       "bo", "10", "60", "1", "1"}, "\n"),
       -1, "Bo Lee", Door32CommType::kLocal, 0},
      {"a serial port", Lines({"1", "1", "2400", "BBS", "1", "Cy", "cy", "5", "5", "0", "1"}),
       2400, "Cy", Door32CommType::kSerial, 1},
      {"short, and no comm type", Lines({"x"}), -1, "", std::nullopt, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t lines = 0;
    const CallerFields fields = DecodeDoor32Sys(c.text, lines);
    EXPECT_EQ(fields.baud, c.baud);  // never 0: the caller is remote
    EXPECT_EQ(fields.callerName, c.name);
    EXPECT_EQ(fields.password, "");
    EXPECT_EQ(fields.dataPhone, "");
    const Door32Connection connection = Door32ConnectionOf(c.text);
    EXPECT_EQ(connection.commType, c.commType);
    EXPECT_EQ(connection.handle, c.handle);
  }
  size_t lines = 0;
  const CallerFields first = DecodeDoor32Sys(cases[0].text, lines);
  EXPECT_EQ(lines, 11u);
  EXPECT_EQ(first.securityLevel, 20);
  EXPECT_EQ(first.timeLimit, 45);
  EXPECT_EQ(first.userRecordNumber, 12);
}

TEST(Door32Sys, ToldByItsNameInAnyCaseAndNeverWrittenBack) {
  CallerFields ann;
  ann.baud = 9600;
  ann.callerName = "Ann";
  const std::string text = EncodeDoor32Sys(ann, 2, 5);
  for (const char* name : {"door32.sys", "/bbs/node1/DOOR32.SYS", "Door32.Sys"}) {
    EXPECT_EQ(DropFileLayout(name, text), RecordLayout::kDoor32Sys) << name;
  }
  EXPECT_NE(DropFileLayout("door.sys", text), RecordLayout::kDoor32Sys);
  CallerRecord record = DecodeDropFile(RecordLayout::kDoor32Sys, text);
  EXPECT_EQ(DescribeRecord(record), "DOOR32.SYS record, 11 lines");
  EXPECT_EQ(record.callerName(), "Ann");
  record.setSecurityLevel(99);
  record.setDataPhone("5551234567");
  std::string bytes = text;
  EncodeDropFileChanges(record, bytes);
  EXPECT_EQ(bytes, text);
  EXPECT_FALSE(PasswordKnown(record));
  const std::optional<RecordRefusal> refusal = RefusalOf(record);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->hint,
            "DOOR32.SYS has no password field; verify by a text message (VERIFYBY TEXT)");
}

}  // namespace
}  // namespace ringstay
