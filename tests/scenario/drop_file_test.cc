// Start-up with the drop files hosts write: the layout named to the sysop, and the
// records that end the run before anything is dialled.
#include <gtest/gtest.h>

#include "fixtures/scenario.h"

namespace ringstay {
namespace {

// Whole runs from start-up to exit code, differing in the drop file and the configuration they are
// given. A table row has a Scenario of its own, so no screen, log or reply carries over from the
// row before. The outcome is read from separate views, the operator's screen, the caller's line
// and the log, because the tests are mostly about which text reaches whom.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Ends in a line break, so a test can append further settings directly.
constexpr char kConfig[] =
    "SYSOPNAME Sysop\n"
    "USERTIMEOUT 60\n"
    "MAXATTEMPTS 2\n"
    "DIALPREFIX ATDT\n"
    "QUICKPHONE HOMEPHONE\n"
    "LOGPATH rg.log\n";

const std::string kAborting = "\r\nRingstay is aborting... Please notify the Sysop.\r\n";

// The line count matters, as the layout report quotes it: 2 lines, 7 fillers (3 to 9), 5 caller
// lines (10 to 14) with the password last, and 38 zeros (15 to 52) make 52.
std::string DoorSys(const std::string& password) {
  std::string text = "COM1:\r\n2400\r\n";
  for (int line = 3; line <= 9; ++line) text += "x\r\n";
  text += "John Smith\r\nSpringfield\r\n555-987-6543\r\n555-123-4567\r\n" + password + "\r\n";
  for (int line = 15; line <= 52; ++line) text += "0\r\n";
  return text;
}

TEST(DropFile, TheLayoutIsNamedToTheSysopAlone) {
  const struct {
    std::string file;
    std::string record;
    std::string line;
  } cases[] = {
      {"exitinfo.bbs", ExitInfoBytes(CallerSpec{}, RecordLayout::kRemoteAccess2),
       "exitinfo.bbs: RemoteAccess 2.x record, 2363 bytes\r\n"},
      {"exitinfo.bbs", ExitInfoBytes(CallerSpec{}),
       "exitinfo.bbs: RemoteAccess 1.x record, 1493 bytes\r\n"},
      {"door.sys", DoorSys("Hunter2"), "door.sys: DOOR.SYS record, 52 lines\r\n"},
  };
  for (const std::string display : {"", "DISPLAY DIRECT\n"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(display + c.line);
      Scenario s;
      s.Config(kConfig + display + "EXITINFOPATH " + c.file + "\n");
      s.m.WriteFile(c.file, c.record);
      // Answering "a" at the menu ends the run with code 5, so no modem replies have to be
      // scripted.
      s.m.fossil.When("<1,A,E>: ", "a\r");
      EXPECT_EQ(s.Run(), 5);
      const std::string shown = s.OperatorSaw();
      const size_t at = shown.find(c.line);
      ASSERT_NE(at, std::string::npos) << shown;
      EXPECT_EQ(shown.find(c.line, at + 1), std::string::npos) << "once";
      EXPECT_LT(at, shown.find("Ringstay 1.28R")) << "before the caller is greeted";
      // "record," occurs in all three layout lines, so this one check covers whichever the row
      // uses.
      EXPECT_FALSE(Contains(s.CallerSaw(), "record,"));
    }
  }
}

// A call-back that whoever answers can complete proves nothing: no password, no dial.
TEST(DropFile, ARecordWithoutAPasswordEndsBeforeAnythingIsDialled) {
  CallerSpec noPassword;
  noPassword.password = "";  // its CRC is 0xFFFFFFFF
  std::string crcZero = ExitInfoBytes(CallerSpec{}, RecordLayout::kRemoteAccess2);
  crcZero.replace(624, 4, std::string(4, '\0'));
  const struct {
    const char* what;
    std::string file;
    std::string record;
    std::string reason;
  } cases[] = {
      {"QuickBBS-style", "exitinfo.bbs", ExitInfoBytes(CallerSpec{}, RecordLayout::kQuickBbs),
       "EXITINFO.BBS holds no password for this caller"},
      {"RA 2.x CRC 0", "exitinfo.bbs", crcZero, "EXITINFO.BBS holds no password for this caller"},
      {"RA 2.x empty", "exitinfo.bbs", ExitInfoBytes(noPassword, RecordLayout::kRemoteAccess2),
       "EXITINFO.BBS holds no password for this caller"},
      {"RA 1.x empty", "exitinfo.bbs", ExitInfoBytes(noPassword),
       "EXITINFO.BBS holds no password for this caller"},
      {"DOOR.SYS stand-in", "DOOR.SYS", DoorSys("X"), "DOOR.SYS holds no password for this caller"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Config(std::string(kConfig) + "EXITINFOPATH " + c.file + "\n");
    s.m.WriteFile(c.file, c.record);
    s.m.fossil.When("<1,A,E>: ", "1\r").When("<Y/N>", "n\r").When("Press <ENTER>.", "\r");
    EXPECT_EQ(s.Run(), 1);
    EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\n" + c.file + ": " + c.reason + "\r\n"))
        << s.OperatorSaw();
    EXPECT_EQ(s.CallerSaw(), "\a" + kAborting) << "no greeting, no menu, no dial";
    const std::string log = s.File("rg.log");
    EXPECT_TRUE(Contains(log, "! 05 Mar 14:03:22 RGST ABORTED - John Smith\r\n")) << log;
    EXPECT_TRUE(Contains(log, "RGST ERROR: " + c.file + ": " + c.reason + "\r\n")) << log;
    EXPECT_EQ(s.File(c.file), c.record);
  }
}

// An empty or short file used to read as a local caller whom no time-out ends.
TEST(DropFile, AFileTooShortForAnyLayoutEndsTheRunWithCodeOne) {
  const struct {
    const char* what;
    std::string config;
    std::string reason;
  } cases[] = {
      {"at start-up", kConfig, "exitinfo.bbs is empty: it holds no caller record"},
      {"read for a flag line", std::string(kConfig) + "AFLAG X\n",
       "exitinfo.bbs is empty: it holds no caller record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    s.Config(c.config);
    s.m.WriteFile("exitinfo.bbs", "");
    EXPECT_EQ(s.Run(), 1);
    EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\n" + c.reason + "\r\n")) << s.OperatorSaw();
    EXPECT_TRUE(Contains(s.File("rg.log"), "RGST ERROR: " + c.reason + "\r\n"));
    // The log this early end creates has its title all the same.
    EXPECT_TRUE(Contains(s.File("rg.log"), "\r\n     %%% Ringstay 1.28R  Log File % 03-05 % "))
        << s.File("rg.log");
    EXPECT_FALSE(Contains(s.CallerSaw(), "Ringstay 1.28R"));
  }
}

}  // namespace
}  // namespace ringstay
