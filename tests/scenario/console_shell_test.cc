// F2: a shell on the operator's machine, only where the configuration enables it.
#include <gtest/gtest.h>

#include "console/sysop_keys.h"
#include "console_session.h"
#include "fixtures/setting_line.h"
#include "io/caller_input.h"
#include "io/caller_output.h"

namespace ringstay {
namespace {

// F2 is queued as an operator key, and one poll, made directly or from inside a read, takes it and
// runs the shell to its end before returning. The tests then judge the run by the fake shell's
// record, by the bytes sent to the caller and by the video pages. The command processor is looked
// up once, after the environment is filled in, so a test that replaces the environment has to
// repeat the lookup before F2.
class ConsoleShell : public ::testing::Test, public ConsoleSession {
 protected:
  ConsoleShell() {
    m.environment.strings = {"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM"};
    p.start.commandProcessor = FindCommandProcessor(p.machine.environment);
  }
};

TEST_F(ConsoleShell, RefusedWithoutDosShellYes) {
  for (const char* value : {"", "NO", "Y"}) {
    SCOPED_TRACE(std::string("DOSSHELL ") + value);
    ConsoleSession session;
    ApplySettingLine(session.p.settings, std::string("DOSSHELL ") + value);
    session.Start();
    session.Press(kKeyF2);
    session.m.screen.ForgetShown();
    const size_t mark = session.m.fossil.sent.size();
    session.p.io.poll.Poll();
    EXPECT_TRUE(session.m.shell.runs.empty());
    EXPECT_EQ(session.m.screen.shown(), "\r\nDOS shell is not enabled (DOSSHELL YES).\r\n");
    EXPECT_EQ(session.m.screen.video.activePage, 0);
    EXPECT_EQ(session.SentSince(mark), "");
  }
}

TEST_F(ConsoleShell, DirectRunsTheCommandProcessorAndComesBackExactly) {
  p.settings.DOSSHELL = DosShell::kYes;
  Direct();
  Start();
  SendToCaller(p.io, "Enter your password: ");
  const PageSnapshot before(m.screen, 0);
  const size_t mark = m.fossil.sent.size();
  Press(kKeyF2);
  m.keys.Type("q");  // typed in the shell and never read there

  p.io.poll.Poll();

  ASSERT_EQ(m.shell.runs.size(), 1u);
  EXPECT_EQ(m.shell.runs[0].first, "C:\\DOS\\COMMAND.COM");
  EXPECT_EQ(m.shell.runs[0].second, "");
  const std::string hint = std::string("Type  EXIT") + static_cast<char>(17) +
                           static_cast<char>(190) + "  to return to Ringstay!";
  EXPECT_EQ(m.screen.video.RowText(1, 2).substr(0, hint.size()), hint);
  EXPECT_EQ(m.screen.PageText(1).substr(0, 1), "\n");  // an empty line above it
  EXPECT_EQ(m.screen.video.CursorOf(1).row, 4);        // and one below

  EXPECT_EQ(m.screen.video.activePage, 0);
  EXPECT_TRUE(PageSnapshot(m.screen, 0) == before);
  EXPECT_EQ(m.screen.windowTop(), 5);
  EXPECT_EQ(m.screen.windowBottom(), 23);
  EXPECT_EQ(SentSince(mark), "");  // the caller is told nothing
  EXPECT_FALSE(m.keyboard.KeyWaiting());
}

TEST_F(ConsoleShell, WithoutDirectTheStatusScreenIsRedrawn) {
  p.settings.DOSSHELL = DosShell::kYes;
  Start();
  const std::string statusScreen = m.screen.PageText(0);
  SendToCaller(p.io, "Enter your password: ");
  Press(kKeyF2);
  p.io.poll.Poll();
  ASSERT_EQ(m.shell.runs.size(), 1u);
  EXPECT_EQ(m.screen.video.activePage, 0);
  EXPECT_EQ(m.screen.PageText(0), statusScreen);
  EXPECT_EQ(m.screen.PageText(0).find("Enter your password"), std::string::npos);
  EXPECT_EQ(m.screen.PageText(0).rfind(p.console.bannerLine1, 0), 0u);
}

TEST_F(ConsoleShell, EmptyPathStillOpensAShell) {
  m.environment.strings = {"PATH=/usr/bin"};
  p.start.commandProcessor = FindCommandProcessor(p.machine.environment);
  p.settings.DOSSHELL = DosShell::kYes;
  Start();
  Press(kKeyF2);
  p.io.poll.Poll();
  ASSERT_EQ(m.shell.runs.size(), 1u);
  EXPECT_EQ(m.shell.runs[0], (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(ConsoleShell, CapitalisedUnixPathIsFoundWithoutRegardToCase) {
  m.environment.strings = {"COMSPEC=/bin/sh"};
  p.start.commandProcessor = FindCommandProcessor(p.machine.environment);
  EXPECT_EQ(p.start.commandProcessor, "/BIN/SH");
  p.settings.DOSSHELL = DosShell::kYes;
  Start();
  Press(kKeyF2);
  p.io.poll.Poll();
  ASSERT_EQ(m.shell.runs.size(), 1u);
  EXPECT_EQ(m.shell.runs[0].first, "/bin/sh");
}

TEST_F(ConsoleShell, ShellThatCannotStartIsReportedAndTheReadGoesOn) {
  p.settings.DOSSHELL = DosShell::kYes;
  m.shell.failure = "C:\\DOS\\COMMAND.COM: No such file or directory";
  Direct();
  Start();
  Press(kKeyF2);
  m.fossil.pending = "pw\r";  // the caller goes on typing the password

  EXPECT_EQ(ReadLine(p.io, Echo::kMasked), "PW\r");

  EXPECT_EQ(m.shell.runs.size(), 1u);
  const std::string shown = m.screen.shown();
  const std::string report =
      "\r\nCannot start the command processor: C:\\DOS\\COMMAND.COM: No such file or "
      "directory\r\n";
  EXPECT_NE(shown.find(report), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 3), "***");  // masked again after the report
  EXPECT_EQ(m.screen.video.activePage, 0);
  EXPECT_NE(m.screen.PageText(0).find("Cannot start the command processor"), std::string::npos);
}

}  // namespace
}  // namespace ringstay
