// F10: the caller gets a fake error line, loses his security level, is logged and cut off.
#include <gtest/gtest.h>

#include "app/closing.h"
#include "console/sysop_keys.h"
#include "console_session.h"
#include "io/caller_input.h"
#include "io/caller_output.h"

namespace ringstay {
namespace {

constexpr char kTwitLine[] = "\r\nSYS ERROR - disconnecting . . .\r\n";

class ConsoleTwit : public ::testing::Test, public ConsoleSession {
 protected:
  ConsoleTwit() {
    p.settings.LOGPATH = "ringstay.log";
    p.settings.loggingOn = true;
  }
  std::string LastLogLine() const {
    const std::string log = m.ReadFile("ringstay.log");
    const size_t end = log.rfind("\r\n");
    if (end == std::string::npos) return {};
    const size_t start = log.rfind("\r\n", end - 1);
    return log.substr(start == std::string::npos ? 0 : start + 2, end - start - 2);
  }
};

TEST_F(ConsoleTwit, AtTheMenuPromptEndsTheRunWithFourteen) {
  Direct();
  Start();
  p.number.dialNumber = "5551234567";
  CallerReplies("Select: ", "", {kKeyF10});
  SendToCaller(p.io, "Select: ");
  const size_t mark = m.fossil.sent.size();
  m.screen.ForgetShown();

  // During the password: the operator's confirmation is still readable.
  EXPECT_EQ(EndCode([&] { ReadLine(p.io, Echo::kMasked); }), 14);

  EXPECT_EQ(SentSince(mark), kTwitLine);
  EXPECT_NE(m.screen.shown().find(std::string(kTwitLine) + "\r\n\r\nTWITTING this user . . ."),
            std::string::npos);
  EXPECT_EQ(RecordOf(m.ReadFile("exitinfo.bbs")).securityLevel(), 0);
  const std::string line = LastLogLine();
  EXPECT_EQ(line.substr(0, 2), "! ");
  EXPECT_EQ(line.substr(line.find(" RGST ")), " RGST Twitted User John Smith at 5551234567");
  EXPECT_EQ(m.fossil.dtrChanges, (std::vector<bool>{false, true}));
  EXPECT_FALSE(m.fossil.isOpen);
  // The exit routine leaves the text window cleared and the status lines standing.
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(m.screen.video.RowText(0, row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(m.screen.video.RowText(0, 24).substr(0, 78), StatusLine1(p.record));
}

TEST_F(ConsoleTwit, NoOtherHotKeyBreaksIn) {
  p.settings.TWITLINE = "Line noise, bye";
  Start();
  const size_t mark = m.fossil.sent.size();
  Press(kKeyF10);
  Press(kKeyF1);  // waiting while the twit sends its line: never taken
  CallerReplies("\r\nHere's Pat Sysop\r\n", "\x1b");
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 14);
  EXPECT_EQ(SentSince(mark), "\r\nLine noise, bye\r\n");
  EXPECT_EQ(m.screen.video.activePage, 0);
}

TEST_F(ConsoleTwit, AfterAnUpgradeKeepsItButTheSecurityLevel) {
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  p.settings.TIMELIMIT = 90;
  p.settings.timeLimitGiven = true;
  p.settings.newFlags[0] = 0xA5;
  p.settings.flagGiven[0] = true;
  p.settings.anyFlagGiven = true;
  Start();
  const std::string original = m.ReadFile("exitinfo.bbs");
  UpgradeCaller(p.io, p.record);
  Press(kKeyF10);

  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 14);

  // The upgrade stays, the level is 0, and every other byte is as the BBS wrote it.
  std::string expected = original;
  expected.replace(361, 1, "\xA5");                    // flag set A
  expected.replace(373, 2, std::string("\0\0", 2));    // the level
  expected.replace(435, 2, std::string("\x5A\0", 2));  // the time limit, 90
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), expected);
}

TEST_F(ConsoleTwit, MissingRecordFileEndsWithOneAndNoTwitEntry) {
  Start();
  p.settings.EXITINFOPATH = "gone.bbs";
  Press(kKeyF10);
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 1);
  EXPECT_NE(m.screen.shown().find("Could not open gone.bbs - aborting run."), std::string::npos);
  EXPECT_FALSE(m.HasFile("gone.bbs"));
  EXPECT_EQ(m.ReadFile("ringstay.log").find("Twitted User"), std::string::npos);
}

// Keys still waiting when the hot keys are enabled were pressed before it: F10 and F1
// meant for an earlier moment (or caller) are dropped, the letters typed ahead stay.
TEST_F(ConsoleTwit, KeysPressedBeforeTheHotKeysAreEnabledAreNeverHotKeys) {
  CallerSpec spec;
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(spec));
  p.record = RecordOf(ExitInfoBytes(spec));
  p.port.Open();
  Press(kKeyF10);
  Press('1');
  Press(kKeyF1);
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), -1);
  m.keyboard.EnableHotKeys();
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), -1);
  EXPECT_EQ(m.fossil.sent, "");
  EXPECT_EQ(m.screen.video.activePage, 0);  // no chat either
  EXPECT_EQ(RecordOf(m.ReadFile("exitinfo.bbs")).securityLevel(), spec.securityLevel);
  EXPECT_EQ(m.keyboard.ReadKey(), '1');
  EXPECT_FALSE(m.keyboard.KeyWaiting());

  Press(kKeyF10);  // pressed now: the twit
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 14);
  EXPECT_NE(m.fossil.sent.find(kTwitLine), std::string::npos);
}

}  // namespace
}  // namespace ringstay
