// The ncurses terminal on a real pseudo-terminal: what it draws (read back through
// tmux, a real terminal emulator), the keys it reads, and the modes it gives back.
#include "platform/terminal/terminal_ncurses.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "fakes/pty_session.h"
#include "platform/time/clock_posix.h"

namespace ringstay {
namespace {

const char kDrawn[] = "@@DRAWN@@";

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

struct Pane {
  std::vector<std::string> lines;   // the text, row by row
  std::vector<std::string> styled;  // the same with the colours as SGR sequences
  std::string title;
  std::string cursor;  // "column,row" from 0, and 1 when shown: "4,9,1"
};

// Feeds `bytes` to an 80 x `rows` tmux pane and reads the pane back.
Pane ShowInTmux(const std::string& bytes, int rows = 25) {
  const std::string file = ::testing::TempDir() + "terminal_bytes_" + std::to_string(getpid());
  std::ofstream(file, std::ios::binary) << bytes;
  // A server of its own each time: one that was just killed may still hold its socket.
  static int servers = 0;
  const std::string tmux = "env LC_ALL=C.UTF-8 tmux -u -f /dev/null -L ringstay-test-" +
                           std::to_string(getpid()) + "-" + std::to_string(servers++);
  RunCommand(tmux + " new-session -d -x 80 -y " + std::to_string(rows) + " 'cat " + file + "; " +
             tmux + " wait-for -S shown; sleep 60'");
  RunCommand(tmux + " wait-for shown");
  Pane pane;
  std::istringstream text(RunCommand(tmux + " capture-pane -p"));
  for (std::string line; std::getline(text, line);) pane.lines.push_back(line);
  std::istringstream styled(RunCommand(tmux + " capture-pane -p -e"));
  for (std::string line; std::getline(styled, line);) pane.styled.push_back(line);
  pane.title = RunCommand(tmux + " display -p '#{pane_title}'");
  pane.cursor = RunCommand(tmux + " display -p '#{cursor_x},#{cursor_y},#{cursor_flag}'");
  RunCommand(tmux + " kill-server");
  ::unlink(file.c_str());
  return pane;
}

void Put(VideoMemory& video, int row, int column, const std::vector<uint8_t>& bytes,
         uint8_t attribute = 7) {
  for (uint8_t byte : bytes) video.At(0, row, column++) = Cell{byte, attribute};
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST(NcursesTerminal, DrawsTheActivePageAsCodePage437Glyphs) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    VideoMemory video;
    video.ClearPage(0);
    video.ClearPage(1);
    Put(video, 1, 1, {201, 205, 205, 187});
    Put(video, 2, 1, {186, 'O', 254, 186}, 0x1E);  // yellow on blue
    Put(video, 3, 1, {200, 205, 205, 188});
    Put(video, 4, 1, {'B', 'L', 'I', 'N', 'K'}, 0x9E);
    // Bytes a caller could send to take over the operator's terminal: a title change,
    // a clear and a full reset.
    Put(video, 5, 1, {27, ']', '2', ';', 'P', 'W', 'N', 7, ' ', 27, '[', '2', 'J', ' ', 27, 'c'});
    Put(video, 6, 1, {0, 1, 3, 130, 'x'});
    Put(video, 25, 80, {'Z'});
    video.At(1, 1, 1).character = 'Q';  // page 1 is not on display
    video.CursorOf(0) = Cursor{10, 5, true};
    video.bells = 1;
    auto terminal = NcursesTerminal::Open(video);
    if (terminal == nullptr) {
      WriteText(report, "no terminal");
      return;
    }
    terminal->Refresh();
    WriteText(STDOUT_FILENO, kDrawn);
  });
  ASSERT_TRUE(session.started());
  const auto drawn = session.ReadUntil(kDrawn);
  EXPECT_EQ(session.Finish(), "");
  ASSERT_TRUE(drawn.has_value());

  EXPECT_EQ(drawn->find("\x1b]2;PWN"), std::string::npos);
  EXPECT_EQ(drawn->find("\x1b"
                        "c"),
            std::string::npos);
  EXPECT_EQ(std::count(drawn->begin(), drawn->end(), '\a'), 1) << "one bell, rung by beep()";

  const Pane pane = ShowInTmux(*drawn);
  ASSERT_EQ(pane.lines.size(), 25u);
  EXPECT_EQ(pane.lines[0], "╔══╗");
  EXPECT_EQ(pane.lines[1], "║O■║");
  EXPECT_EQ(pane.lines[2], "╚══╝");
  EXPECT_EQ(pane.lines[3], "BLINK");
  EXPECT_EQ(pane.lines[4], "←]2;PWN• ←[2J ←c");
  EXPECT_EQ(pane.lines[5], " ☺♥éx");
  EXPECT_EQ(pane.lines[24], std::string(79, ' ') + "Z");
  EXPECT_NE(pane.title, "PWN\n");
  EXPECT_EQ(pane.cursor, "4,9,1\n");
  ASSERT_EQ(pane.styled.size(), 25u);
  EXPECT_NE(pane.styled[1].find("\x1b[93m"), std::string::npos) << "bright yellow";
  EXPECT_NE(pane.styled[1].find("\x1b[44m"), std::string::npos) << "on blue";
  EXPECT_NE(pane.styled[3].find("\x1b[5m"), std::string::npos) << "blinking";
  EXPECT_EQ(pane.styled[0].find("\x1b[5m"), std::string::npos);
}

TEST(NcursesTerminal, LeavesTheCursorWhereThePageHasItForAnotherProgram) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // With a full-screen buffer (xterm) the page is printed after it closes; without one
  // (vt100, the Linux console) the page stays and only the cursor moves.
  for (const char* term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(term);
    PtySession session([term](int) {
      ::setenv("TERM", term, 1);
      VideoMemory video;
      video.ClearPage(0);
      Put(video, 2, 1, {'T', 'y', 'p', 'e', ' ', 'E', 'X', 'I', 'T'});
      video.CursorOf(0) = Cursor{4, 1, true};  // below a blank row, as the shell's hint leaves it
      auto terminal = NcursesTerminal::Open(video);
      if (terminal == nullptr) return;
      terminal->Refresh();
      WriteText(STDOUT_FILENO, kDrawn);
      terminal->Suspend();
      WriteText(STDOUT_FILENO, kDrawn);
    });
    ASSERT_TRUE(session.started());
    const auto drawn = session.ReadUntil(kDrawn);
    const auto suspended = session.ReadUntil(kDrawn);
    session.Finish();
    ASSERT_TRUE(drawn.has_value() && suspended.has_value());

    const Pane pane = ShowInTmux(*drawn + *suspended);
    ASSERT_GE(pane.lines.size(), 2u);
    EXPECT_EQ(pane.lines[1], "Type EXIT");
    EXPECT_EQ(pane.cursor.substr(0, 4), "0,3,") << "row 4, column 1";
  }
}

// Reads keys for the child until `count` arrived, waiting for input in between as the
// program does.
std::string ReadKeys(PosixWaiter& waiter, KeyboardDevice& keys, size_t count) {
  std::string got;
  for (int pass = 0; pass < 3000 && count > 0; ++pass) {
    uint16_t key = 0;
    if (keys.Poll(key)) {
      char text[8];
      std::snprintf(text, sizeof text, "%04X ", key);
      got += text;
      --count;
    } else {
      waiter.AwaitInput();
    }
  }
  return got;
}

TEST(NcursesTerminal, ReadsKeysAsBiosKeystrokes) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    VideoMemory video;
    RealClock clock;
    PosixWaiter waiter(clock);
    auto terminal = NcursesTerminal::Open(video);
    if (terminal == nullptr) return;
    TerminalKeyboard keys(*terminal, waiter);
    terminal->Refresh();
    WriteText(STDOUT_FILENO, kDrawn);
    WriteText(report, ReadKeys(waiter, keys, 7));
  });
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ReadUntil(kDrawn).has_value());
  // F1 and down as xterm sends them in keypad mode, e acute in UTF-8, the DEL byte of
  // the Backspace key, Enter, a letter, and a bare ESC.
  session.Type("\x1bOP\x1bOB\xc3\xa9\x7f\ra\x1b");
  EXPECT_EQ(session.Finish(), "3B00 5000 0082 0008 000D 0061 001B ");
}

TEST(NcursesTerminal, GivesTheTerminalBackAsItWas) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    termios before{};
    ::tcgetattr(STDIN_FILENO, &before);
    std::string findings;
    {
      VideoMemory video;
      auto terminal = NcursesTerminal::Open(video);
      if (terminal == nullptr) return;
      terminal->Refresh();
      termios during{};
      ::tcgetattr(STDIN_FILENO, &during);
      if ((during.c_lflag & (ICANON | ECHO)) == 0 && (during.c_iflag & IXON) == 0) {
        findings += "raw while open; ";
      }
    }
    termios after{};
    ::tcgetattr(STDIN_FILENO, &after);
    findings += SameModes(before, after) ? "restored" : "not restored";
    WriteText(report, findings);
  });
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.Finish(), "raw while open; restored");
  EXPECT_NE(session.output().find("\x1b[?1049l"), std::string::npos) << "left the full screen";
}

// For the child: the size its terminal reports, as a resized window would.
void SetTerminalSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(STDOUT_FILENO, TIOCSWINSZ, &size);
}

TEST(NcursesTerminal, LeavesATerminalItCannotDriveAloneAndSaysWhy) {
  PtySession session([](int report) {
    termios before{};
    ::tcgetattr(STDIN_FILENO, &before);
    const struct {
      const char* term;
      std::vector<std::string> fallbacks;
      int columns;
      int rows;
    } cases[] = {
        {"dumb", NcursesTerminal::FallbackDescriptions(), 80, 25},
        {"no-such-terminal", {"no-such-1", "no-such-2"}, 80, 25},
        {"xterm-256color", NcursesTerminal::FallbackDescriptions(), 60, 20},
        {"xterm-256color", NcursesTerminal::FallbackDescriptions(), 80, 23},
    };
    std::string findings;
    for (const auto& c : cases) {
      ::setenv("TERM", c.term, 1);
      SetTerminalSize(c.columns, c.rows);
      VideoMemory video;
      std::string refusal;
      const bool opened = NcursesTerminal::Open(video, STDOUT_FILENO, STDIN_FILENO, &refusal,
                                                c.fallbacks) != nullptr;
      termios after{};
      ::tcgetattr(STDIN_FILENO, &after);
      findings += std::string(opened ? "opened" : "refused") +
                  (SameModes(before, after) ? " untouched: " : " changed: ") + refusal + "\n";
    }
    WriteText(report, findings);
  });
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.Finish(),
            "refused untouched: TERM dumb cannot place the cursor; the status screen is shown "
            "as plain text, without keys\n"
            "refused untouched: TERM no-such-terminal is not known and no fallback "
            "description (no-such-1, no-such-2) is installed; the status screen is shown as "
            "plain text, without keys\n"
            "refused untouched: the status screen needs 80 x 24; this terminal is 60 x 20\n"
            "refused untouched: the status screen needs 80 x 24; this terminal is 80 x 23\n");
}

// Rows labelled with their number, for telling which rows a terminal shows.
void LabelRows(VideoMemory& video) {
  video.ClearPage(0);
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    const std::string label = "row " + std::to_string(row);
    Put(video, row, 1, std::vector<uint8_t>(label.begin(), label.end()));
  }
  video.CursorOf(0) = Cursor{10, 1, true};
}

// Both status lines (rows 24 and 25) stay on a terminal of 24 rows: the page's top row,
// the banner's upper frame, gives way, and a notice about TERM takes the top row too.
TEST(NcursesTerminal, KeepsTheBottomRowsOnAShortTerminal) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* term;  // nullptr: unset
    int rows;
    std::vector<std::string> top;  // the pane's first rows
    std::string cursorRow;         // "4,8,": column 5, row 9 from 0
  } cases[] = {
      {"xterm-256color", 25, {"row 1", "row 2"}, "0,9,"},
      {"xterm-256color", 24, {"row 2", "row 3"}, "0,8,"},
      {nullptr, 25, {"TERM is not set; using the ansi terminal description", "row 2"}, "0,9,"},
      {"no-such-terminal",
       24,
       {"TERM no-such-terminal is not known; using the ansi terminal description", "row 3"},
       "0,8,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term != nullptr ? c.term : "unset") + " " + std::to_string(c.rows));
    PtySession session([&c](int report) {
      if (c.term != nullptr) {
        ::setenv("TERM", c.term, 1);
      } else {
        ::unsetenv("TERM");
      }
      SetTerminalSize(80, c.rows);
      VideoMemory video;
      LabelRows(video);
      auto terminal = NcursesTerminal::Open(video);
      if (terminal == nullptr) return;
      terminal->Refresh();
      WriteText(STDOUT_FILENO, kDrawn);
      WriteText(report, terminal->notice());
    });
    ASSERT_TRUE(session.started());
    const auto drawn = session.ReadUntil(kDrawn);
    const std::string notice = session.Finish();
    ASSERT_TRUE(drawn.has_value());
    const Pane pane = ShowInTmux(*drawn, c.rows);
    ASSERT_EQ(pane.lines.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(pane.lines[0].substr(0, c.top[0].size()), c.top[0]);
    EXPECT_EQ(pane.lines[1], c.top[1]);
    EXPECT_EQ(pane.lines[c.rows - 2], "row 24");
    EXPECT_EQ(pane.lines[c.rows - 1], "row 25");
    EXPECT_EQ(pane.cursor.substr(0, 4), c.cursorRow) << "the cursor on row 10 of the page";
    EXPECT_EQ(notice, c.top[0].rfind("TERM", 0) == 0 ? c.top[0] : "");
  }
}

// F1 to F10 as xterm, PuTTY and the VT100 send them are read however TERM describes the
// terminal, also by the fallback when TERM is unset or unknown.
TEST(NcursesTerminal, ReadsCommonFunctionKeysWhateverTermSays) {
  for (const char* term : {"xterm-256color", "ansi", "vt100", "linux", "", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    PtySession session([term](int report) {
      if (*term != '\0') {
        ::setenv("TERM", term, 1);
      } else {
        ::unsetenv("TERM");
      }
      VideoMemory video;
      RealClock clock;
      PosixWaiter waiter(clock);
      auto terminal = NcursesTerminal::Open(video);
      if (terminal == nullptr) {
        WriteText(report, "no terminal");
        return;
      }
      TerminalKeyboard keys(*terminal, waiter);
      terminal->Refresh();
      WriteText(STDOUT_FILENO, kDrawn);
      WriteText(report, ReadKeys(waiter, keys, 5));
    });
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.ReadUntil(kDrawn).has_value());
    session.Type("\x1b[21~\x1b[11~\x1b[12~\x1bOP\x1bOS");
    EXPECT_EQ(session.Finish(), "4400 3B00 3C00 3B00 3E00 ");
  }
}

TEST(NcursesTerminal, DoesNotOpenWhenOutputIsNoTerminal) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  VideoMemory video;
  EXPECT_EQ(NcursesTerminal::Open(video, pipeFds[1], pipeFds[0]), nullptr);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(NcursesTerminal, TakesKeysOnlyFromTheTerminalItDrawsOn) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    // Standard input is another terminal, one the operator does not look at.
    int otherMaster = -1;
    int otherSlave = -1;
    if (::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr) != 0) return;
    ::dup2(otherSlave, STDIN_FILENO);
    WriteText(otherMaster, "x");
    VideoMemory video;
    RealClock clock;
    PosixWaiter waiter(clock);
    auto terminal = NcursesTerminal::Open(video, STDOUT_FILENO, STDIN_FILENO);
    if (terminal == nullptr) return;
    TerminalKeyboard keys(*terminal, waiter);
    terminal->Refresh();
    WriteText(STDOUT_FILENO, kDrawn);
    WriteText(report, ReadKeys(waiter, keys, 1));
  });
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ReadUntil(kDrawn).has_value());
  session.Type("k");
  EXPECT_EQ(session.Finish(), "006B ");
}

TEST(TerminalKeyboard, LeavesKeysUnreadWhileTheSerialLineIsTheTerminal) {
  PtySession session([](int report) {
    ::setenv("TERM", "xterm-256color", 1);
    VideoMemory video;
    RealClock clock;
    PosixWaiter waiter(clock);
    auto terminal = NcursesTerminal::Open(video);
    if (terminal == nullptr) return;
    TerminalKeyboard keys(*terminal, waiter);
    std::string line = ::ttyname(STDIN_FILENO);
    keys.lineDevice = [&line] { return line; };
    terminal->Refresh();
    WriteText(STDOUT_FILENO, kDrawn);
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    ::poll(&ready, 1, 60000);  // the typed key has arrived
    uint16_t key = 0;
    std::string findings = keys.Poll(key) ? "read as its own name; " : "unread; ";
    line = "/dev/tty";
    findings += keys.Poll(key) ? "read as /dev/tty; " : "unread as /dev/tty; ";
    line = "rfc2217://127.0.0.1:2217";
    findings += ReadKeys(waiter, keys, 1);
    WriteText(report, findings);
  });
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.ReadUntil(kDrawn).has_value());
  session.Type("k");
  EXPECT_EQ(session.Finish(), "unread; unread as /dev/tty; 006B ");
}

TEST(SameCharacterDevice, ComparesTheDeviceBehindAPathWithAnOpenTerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int otherMaster = -1;
  int otherSlave = -1;
  ASSERT_EQ(::openpty(&otherMaster, &otherSlave, nullptr, nullptr, nullptr), 0);
  const std::string name = ::ttyname(slave);
  const std::string otherName = ::ttyname(otherSlave);
  EXPECT_TRUE(SameCharacterDevice(name, slave));
  EXPECT_FALSE(SameCharacterDevice(otherName, slave));
  EXPECT_FALSE(SameCharacterDevice("/dev/null", slave));
  EXPECT_FALSE(SameCharacterDevice("rfc2217://127.0.0.1:2217", slave));
  EXPECT_FALSE(SameCharacterDevice("", slave));
  EXPECT_FALSE(SameCharacterDevice(name, -1));
  for (int fd : {master, slave, otherMaster, otherSlave}) ::close(fd);
}

}  // namespace
}  // namespace ringstay
