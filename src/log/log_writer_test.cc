// Log lines, the header block and what happens when the log cannot be written.
#include "log/log_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "fixtures/setting_line.h"

namespace ringstay {
namespace {

// Checks the log at two levels: FormatLogEntry alone, through tables of inputs and expected lines,
// and LogWriter as a whole, writing to a fake machine whose log file is read back and compared
// byte for byte. The fixture sets its clock to the same instant as this constant, so expected
// lines hold a literal time. Tests change settings, the dialled number or the existing file before
// a write, because the writer looks at them only then.
const DateTime kMarch5{2026, 3, 5, 14, 3, 22};

// The style a LOGSTYLE line with `written` gives.
LogStyle StyleOf(const std::string& written) {
  Settings settings;
  ApplySettingLine(settings, "LOGSTYLE " + written);
  return settings.LOGSTYLE;
}

TEST(FormatLogEntry, LaysOutBinkAndFdLines) {
  const struct {
    std::string style;
    char mark;
    DateTime now;
    std::string text;
    std::string line;
  } cases[] = {
      {"BINK", '!', kMarch5, "Lost Carrier John Smith",
       "! 05 Mar 14:03:22 RGST Lost Carrier John Smith"},
      {"FD", '!', kMarch5, "Lost Carrier John Smith",
       "! 14:03:22  Ringstay Lost Carrier John Smith"},
      {"BINK",
       ' ',
       {2026, 1, 9, 0, 0, 7},
       "ERROR: NO FOSSIL",
       "  09 Jan 00:00:07 RGST ERROR: NO FOSSIL"},
      {"BINK", '+', {2026, 12, 31, 23, 59, 59}, "x", "+ 31 Dec 23:59:59 RGST x"},
      {"fd", '#', kMarch5, "x", "# 05 Mar 14:03:22 RGST x"},  // style matched with its case
      {"bink", '#', kMarch5, "x", "# 05 Mar 14:03:22 RGST x"},
      {"", '*', kMarch5, "", "* 05 Mar 14:03:22 RGST "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style + " " + c.text);
    EXPECT_EQ(FormatLogEntry(StyleOf(c.style), c.mark, c.now, c.text), c.line);
  }
}

TEST(FormatLogEntry, WritesControlBytesSoThatNoneReachesTheLogRaw) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Eve\r\n! 01 Jan\x1b[2J\x7F\t\xE9", "Eve^M^J! 01 Jan^[[2J^?^I\xE9"},
      // C1 bytes (0x9B is an 8-bit CSI) in hex; the glyphs around them stay.
      {"\x9B"
       "2J\x80\x9F\xA0\x7E",
       "\\x9B2J\\x80\\x9F\xA0~"},
      // A typed caret cannot pass for the caret form of a control byte.
      {"^[[2J", "^^[[2J"},
      {"a^^b^", "a^^^^b^^"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FormatLogEntry(LogStyle::kFd, ' ', kMarch5, c.text),
              std::string("  14:03:22  Ringstay ") + c.shown);
  }
}

class LogWriterTest : public ::testing::Test {
 protected:
  LogWriterTest() {
    m.clock.Set(2026, 3, 5, 14, 3, 22);
    settings.LOGPATH = "ringstay.log";
    settings.loggingOn = true;
    record = RecordOf(ExitInfoBytes(CallerSpec{}));
    // Collects what would go to the local screen, so a test can also check that nothing was
    // reported.
    log.ReportFailuresTo([this](const std::string& text) { reported += text; });
  }
  std::string Log() const { return m.ReadFile("ringstay.log"); }

  FakeMachine m;
  Settings settings;
  CallerRecord record;
  std::string dialNumber;
  // Holds references to the members above, so it must stay declared after them; a test's later
  // change to them shows in the next entry.
  LogWriter log{settings, m.machine, record, dialNumber};
  std::string reported;
};

// The second entry finds the file already there, so the block appears once.
TEST_F(LogWriterTest, NewFileGetsTheHeaderBlockFirst) {
  log.ComposeHeader();
  EXPECT_EQ(log.header(), "%%% Ringstay 1.28R  Log File % 03-05 % 14:03 %%%");
  // The same width as the rules of percent signs above and below it.
  EXPECT_EQ(log.header().size(), 48u);
  log.Write({'*', "User Abort - ", true});
  log.Write({' ', "ERROR: x"});
  const std::string rule = "     " + std::string(48, '%') + "\r\n";
  EXPECT_EQ(Log(), "\r\n" + rule + "     " + log.header() + "\r\n" + rule + "\r\n" +
                       "* 05 Mar 14:03:22 RGST User Abort - John Smith\r\n" +
                       "  05 Mar 14:03:22 RGST ERROR: x\r\n");
}

// A run that ends before the status screen is drawn (a flag line that finds no caller
// record) still gives the log it creates a title line.
TEST_F(LogWriterTest, EntryBeforeTheStatusScreenComposesTheHeader) {
  log.Write({'!', "ABORTED - "});
  const std::string rule = "     " + std::string(48, '%') + "\r\n";
  EXPECT_EQ(Log(), "\r\n" + rule + "     %%% Ringstay 1.28R  Log File % 03-05 % 14:03 %%%\r\n" +
                       rule + "\r\n! 05 Mar 14:03:22 RGST ABORTED - \r\n");
}

TEST_F(LogWriterTest, ExistingFileEvenEmptyGetsNoHeader) {
  m.WriteFile("RINGSTAY.LOG", "");  // found without regard to case
  settings.LOGSTYLE = LogStyle::kFd;
  log.Write({'!', "Lost Carrier ", true});
  EXPECT_EQ(m.ReadFile("RINGSTAY.LOG"), "! 14:03:22  Ringstay Lost Carrier John Smith\r\n");
  EXPECT_FALSE(m.HasFile("ringstay.log"));
}

// The last entry does not ask for the caller, so it stays bare although a number is set.
TEST_F(LogWriterTest, CallerSuffixNamesTheNumberOnlyOnceThereIsOne) {
  m.WriteFile("ringstay.log", "");
  log.Write({' ', "Inactivity - ", true});
  dialNumber = "15551234567";
  log.Write({'+', "User Validated - ", true});
  log.Write({'!', "OLD: 1 NEW: 2"});
  EXPECT_EQ(Log(),
            "  05 Mar 14:03:22 RGST Inactivity - John Smith\r\n"
            "+ 05 Mar 14:03:22 RGST User Validated - John Smith at 15551234567\r\n"
            "! 05 Mar 14:03:22 RGST OLD: 1 NEW: 2\r\n");
}

// The outcome is decided before the run's last steps and written after them, once.
TEST_F(LogWriterTest, TheStagedOutcomeIsWrittenOnceWhenAsked) {
  // An existing file keeps the header block out of the expected text.
  m.WriteFile("ringstay.log", "");
  log.WriteStaged();  // nothing staged: nothing written
  log.Stage({'+', "User Validated - ", true});
  EXPECT_TRUE(log.stagedWithCaller());
  EXPECT_EQ(Log(), "");
  log.Write({'#', "Phone Dupe - ", true});
  log.WriteStaged();
  // The first call emptied the stage, so this one adds nothing.
  log.WriteStaged();
  EXPECT_FALSE(log.stagedWithCaller());
  EXPECT_EQ(Log(),
            "# 05 Mar 14:03:22 RGST Phone Dupe - John Smith\r\n"
            "+ 05 Mar 14:03:22 RGST User Validated - John Smith\r\n");
}

TEST_F(LogWriterTest, WithoutLogPathNothingIsWritten) {
  // LOGPATH is still set here: the flag alone stops the write, before a file is touched or a
  // failure reported.
  settings.loggingOn = false;
  log.Write({'*', "User Abort - ", true});
  EXPECT_FALSE(m.HasFile("ringstay.log"));
  EXPECT_EQ(reported, "");
}

TEST_F(LogWriterTest, UnwritableLogIsReportedAndTheRunGoesOn) {
  const struct { std::string path; } cases[] = {{"no-such-folder/ringstay.log"}, {""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    reported.clear();
    settings.LOGPATH = c.path;
    log.Write({'!', "Lost Carrier ", true});
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(reported.rfind("\r\nCannot write log " + c.path + ": ", 0), 0u) << reported;
    EXPECT_NE(reported.find("No such file or directory\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace ringstay
