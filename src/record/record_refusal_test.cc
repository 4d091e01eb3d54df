// Which records are refused before the call-back, and what the sysop is told.
#include "record/record_refusal.h"

#include <gtest/gtest.h>

#include "record/drop_file.h"

namespace ringstay {
namespace {

// A 52-line DOOR.SYS whose line 14 is `password` and line 15 `level`.
CallerRecord DoorSysRecord(const std::string& password, const std::string& level = "20") {
  std::string text;
  for (int line = 1; line <= 52; ++line) {
    text += line == 1    ? std::string("COM1:")
            : line == 14 ? password
            : line == 15 ? level
                         : "L" + std::to_string(line);
    text += "\r\n";
  }
  return DecodeDropFile(RecordLayout::kDoorSys, text);
}

CallerRecord RemoteAccess1(const std::string& password) {
  CallerRecord record;
  record.fields.password = password;
  return record;
}

TEST(RecordRefusal, WhatNoCallerCouldAnswerIsRefused) {
  const std::string noPassword = "DOOR.SYS holds no password for this caller";
  const std::string untypable = "DOOR.SYS holds a password no caller can type";
  const std::string outOfPlace = "DOOR.SYS line 15, the security level, is not a number";
  // A raw MD5 digest, as Maximus NG writes it: 16 bytes, a control byte among them.
  const std::string digest("\x9e\x10\x7d\x9d\x37\x2b\xb6\x82\x6b\xd8\x1d\x35\x42\xa4\x19\xd6", 16);
  const struct {
    const char* what;
    CallerRecord record;
    std::string reason;  // "" for none
    std::string hint;    // a part of it
  } cases[] = {
      {"a plain password", DoorSysRecord("Hunter2"), "", ""},
      {"15 characters", DoorSysRecord("ABCDEFGHIJKLMNO"), "", ""},
      {"a password of letters beyond ASCII", DoorSysRecord("K\x84se"), "", ""},
      {"Maximus's stand-in", DoorSysRecord("<encrypted>"), noPassword, "a stand-in"},
      {"an empty line 14", DoorSysRecord(""), noPassword, "line 14 of DOOR.SYS is empty"},
      {"a digest", DoorSysRecord(digest), untypable, "a digest of the password"},
      {"a digest holding a Ctrl-Z",
       DoorSysRecord("ab\x1A"
                     "cd"),
       untypable, "control characters"},
      {"a tab", DoorSysRecord("\tHunter2"), untypable, "control characters"},
      {"DEL", DoorSysRecord("Hunter\x7F"), untypable, "control characters"},
      {"16 characters", DoorSysRecord("ABCDEFGHIJKLMNOP"), untypable,
       "line 14 of DOOR.SYS has 16 characters; the password prompt takes 15"},
      // A digest holding a line end pushes the rest of it onto line 15.
      {"lines out of place", DoorSysRecord("ab", "\xd6\x19 q"), outOfPlace, "out of place"},
      {"an empty level line", DoorSysRecord("Hunter2", ""), outOfPlace, ""},
      {"a level with a sign", DoorSysRecord("Hunter2", "+20"), "", ""},
      {"a level and a word", DoorSysRecord("Hunter2", "20 users"), outOfPlace, ""},
      {"RA 1.x, a plain password", RemoteAccess1("SECRET"), "", ""},
      {"RA 1.x, a control byte",
       RemoteAccess1("SEC\x01"
                     "RET"),
       "EXITINFO.BBS holds a password no "
       "caller can type",
       "the password holds control characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<RecordRefusal> refusal = RefusalOf(c.record);
    if (c.reason.empty()) {
      EXPECT_FALSE(refusal.has_value()) << refusal->reason;
      continue;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->reason, c.reason);
    EXPECT_NE(refusal->hint.find(c.hint), std::string::npos) << refusal->hint;
  }
}

}  // namespace
}  // namespace ringstay
