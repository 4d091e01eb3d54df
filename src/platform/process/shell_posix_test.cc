// The operator's shell: which program runs, and the hand-over of a real terminal.
#include "platform/process/shell_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fakes/pty_session.h"
#include "platform/terminal/screen.h"

namespace ringstay {
namespace {

const char kBack[] = "@@BACK@@";
// The shell page as the terminal shows it above the shell, once out of full screen.
const char kPrintedPage[] = "Type  EXIT◄╛  to return\r";

TEST(ChooseShellProgram, TakesTheCommandProcessorOnlyWhenItCanRun) {
  const std::string folder = ::testing::TempDir();
  const std::string script = folder + "shell_choice_script";
  const std::string plain = folder + "shell_choice_plain";
  std::ofstream(script) << "#!/bin/sh\n";
  std::ofstream(plain) << "text\n";
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  struct Case {
    std::string program;
    const char* shell;
    std::string expected;
  };
  const Case kCases[] = {
      {script, "/bin/zsh", script},
      {"\\COMMAND.COM", "/bin/zsh", "/bin/zsh"},
      {"C:\\DOS\\COMMAND.COM", "/bin/zsh", "/bin/zsh"},
      {plain, "/bin/zsh", "/bin/zsh"},   // not executable
      {folder, "/bin/zsh", "/bin/zsh"},  // a folder is not a program
      {"", "/bin/zsh", "/bin/zsh"},
      {"\\COMMAND.COM", nullptr, "/bin/sh"},
      {"\\COMMAND.COM", "", "/bin/sh"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.program + " with SHELL " + (c.shell != nullptr ? c.shell : "unset"));
    EXPECT_EQ(ChooseShellProgram(c.program, c.shell), c.expected);
  }
  ::unlink(script.c_str());
  ::unlink(plain.c_str());
}

TEST(PosixShell, NeedsATerminal) {
  StopFlag stop;
  PosixShell shell(nullptr, stop);
  EXPECT_EQ(shell.Run("/bin/sh", ""), "no terminal for a shell");
}

// The shell key's page: what the operator sees above the shell's prompt.
void ShowShellPage(Screen& screen) {
  screen.SetActivePage(1);
  screen.ClearActivePage();
  for (char ch : std::string("Type  EXIT\x11\xbe  to return")) {
    screen.ConsoleWrite(static_cast<uint8_t>(ch));
  }
}

TEST(PosixShell, RunsAnInteractiveShellAndRedrawsThePageAfterIt) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("SHELL", "/bin/sh", 1);
    ::unsetenv("ENV");
    Screen screen;
    screen.video.At(0, 1, 1).character = 201;
    auto terminal = NcursesTerminal::Open(screen.video);
    if (terminal == nullptr) return;
    terminal->Refresh();
    ShowShellPage(screen);
    StopFlag stop;
    PosixShell shell(terminal.get(), stop);
    const std::string reason = shell.Run("\\COMMAND.COM", "/C \\COMMAND.COM");
    screen.SetActivePage(0);
    terminal->Refresh();
    WriteText(STDOUT_FILENO, kBack);
    WriteText(report, "reason: [" + reason + "]");
  });
  ASSERT_TRUE(session.started());
  // The page is printed as lines once the terminal is in its ordinary modes again, so
  // what is typed from then on reaches the shell as a line.
  ASSERT_TRUE(session.ReadUntil(kPrintedPage).has_value());
  session.Type("echo SHELL-$((6*7)); exit\r");
  ASSERT_TRUE(session.ReadUntil("SHELL-42").has_value());
  const auto afterwards = session.ReadUntil(kBack);
  EXPECT_EQ(session.Finish(), "reason: []");
  ASSERT_TRUE(afterwards.has_value());
  EXPECT_NE(afterwards->find("\x1b[?1049h"), std::string::npos) << "full screen again";
  EXPECT_NE(afterwards->find("╔"), std::string::npos) << "page 0 redrawn";
}

TEST(PosixShell, SaysWhyAShellCouldNotStart) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("SHELL", "/no/such/zsh", 1);
    Screen screen;
    auto terminal = NcursesTerminal::Open(screen.video);
    if (terminal == nullptr) return;
    StopFlag stop;
    PosixShell shell(terminal.get(), stop);
    WriteText(report, shell.Run("\\COMMAND.COM", ""));
  });
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.Finish(), "cannot start /no/such/zsh: No such file or directory");
}

TEST(PosixShell, HangsTheShellUpWhenTheDoorIsStopped) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("SHELL", "/bin/sh", 1);
    ::unsetenv("ENV");
    Screen screen;
    ShowShellPage(screen);
    auto terminal = NcursesTerminal::Open(screen.video);
    if (terminal == nullptr) return;
    StopFlag stop;
    InstallStopSignals(stop);
    PosixShell shell(terminal.get(), stop);
    const std::string reason = shell.Run("\\COMMAND.COM", "");
    WriteText(report, "reason: [" + reason + "] stop: " + std::to_string(stop.raised));
  });
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ReadUntil(kPrintedPage).has_value());
  // Once the shell has answered a command, the BBS ends the door.
  session.Type("echo READY\r");
  ASSERT_TRUE(session.ReadUntil("echo READY\r\n").has_value());
  ASSERT_TRUE(session.ReadUntil("READY\r\n").has_value());
  session.SignalChild(SIGTERM);
  EXPECT_EQ(session.Finish(), "reason: [] stop: 1");
}

}  // namespace
}  // namespace ringstay
