// The caller on standard input and output: a pseudo-terminal as a host's forkpty gives
// it, and a pair of pipes. The test plays the caller on the other ends.
#include "platform/serial/serial_stdio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "fakes/pty_pair.h"

namespace ringstay {
namespace {

std::string ReadAll(SerialLine& line, size_t count) {
  std::string got;
  for (int tries = 0; tries < 500 && got.size() < count; ++tries) {
    uint8_t chunk[64];
    const LineRead read = line.Read(chunk);
    got.append(reinterpret_cast<const char*>(chunk), read.count);
    if (read.count == 0) {
      pollfd ready{line.fd(), POLLIN, 0};
      ::poll(&ready, 1, 10);
    }
  }
  return got;
}

size_t WriteText(SerialLine& line, const std::string& text) {
  return line.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

TEST(StdioLine, OnATerminalItIsRawBothWaysAndHandsTheTerminalBackAsFound) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  const termios before = pty.TerminalSettings();
  const int flagsBefore = ::fcntl(pty.terminal, F_GETFL);
  {
    LineOpening opening = StdioLine::Open(pty.terminal, pty.terminal);
    ASSERT_TRUE(opening.line) << opening.failure;
    SerialLine& line = *opening.line;
    EXPECT_TRUE(line.Carrier());
    EXPECT_NE(::fcntl(pty.terminal, F_GETFL) & O_NONBLOCK, 0);
    // No echo, no line editing, no signals, no CR to LF: the F10 sequence, a Ctrl-C and
    // a CR arrive as bytes, and a line feed goes out without a CR put before it.
    const std::string typed = std::string("\x1b[21~\x03\r\xff\x7f", 9);
    pty.Send(typed);
    EXPECT_EQ(ReadAll(line, typed.size()), typed);
    EXPECT_EQ(WriteText(line, "A\nB"), 3u);
    EXPECT_EQ(pty.Take(3), "A\nB");
    EXPECT_EQ(pty.TakeWaiting(), "");  // nothing echoed
    // The host's line is never hung up.
    line.SetDtr(false);
    line.SetParameters({300, 7, Parity::kEven, 2});
    EXPECT_TRUE(line.Carrier());
  }
  const termios after = pty.TerminalSettings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(::fcntl(pty.terminal, F_GETFL), flagsBefore);
}

TEST(StdioLine, ATerminalHungUpIsTheCallerGone) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  LineOpening opening = StdioLine::Open(pty.terminal, pty.terminal);
  ASSERT_TRUE(opening.line) << opening.failure;
  SerialLine& line = *opening.line;
  ::close(pty.modem);  // the host's side of the pseudo-terminal goes: EIO
  pty.modem = -1;
  uint8_t chunk[16];
  const LineRead got = line.Read(chunk);
  EXPECT_TRUE(got.closed);
  EXPECT_FALSE(line.Carrier());
  EXPECT_EQ(WriteText(line, "nobody reads this"), 17u);  // taken and dropped
}

TEST(StdioLine, OnPipesAnEndOfFileOrABrokenPipeIsTheCallerGone) {
  int toDoor[2];
  int fromDoor[2];
  ASSERT_EQ(::pipe(toDoor), 0);
  ASSERT_EQ(::pipe(fromDoor), 0);
  {
    LineOpening opening = StdioLine::Open(toDoor[0], fromDoor[1]);
    ASSERT_TRUE(opening.line) << opening.failure;
    SerialLine& line = *opening.line;
    EXPECT_EQ(line.fd(), toDoor[0]);
    EXPECT_EQ(line.outputFd(), fromDoor[1]);
    ASSERT_EQ(::write(toDoor[1], "5551234\r", 8), 8);
    EXPECT_EQ(ReadAll(line, 8), "5551234\r");
    EXPECT_EQ(WriteText(line, "OK"), 2u);
    char out[4] = {};
    EXPECT_EQ(::read(fromDoor[0], out, sizeof out), 2);
    // The reader goes: the write is an EPIPE, not a SIGPIPE that ends the door.
    ::close(fromDoor[0]);
    EXPECT_EQ(WriteText(line, "gone"), 4u);
    EXPECT_FALSE(line.Carrier());
    EXPECT_EQ(std::signal(SIGPIPE, SIG_DFL), SIG_IGN);
  }
  ::close(fromDoor[1]);
  {
    LineOpening opening = StdioLine::Open(toDoor[0], STDOUT_FILENO);
    ASSERT_TRUE(opening.line) << opening.failure;
    ::close(toDoor[1]);
    uint8_t chunk[16];
    EXPECT_TRUE(opening.line->Read(chunk).closed);
    EXPECT_FALSE(opening.line->Carrier());
  }
  ::close(toDoor[0]);
}

TEST(StdioLine, AClosedStandardInputIsNamed) {
  LineOpening opening = StdioLine::Open(999, STDOUT_FILENO);
  EXPECT_FALSE(opening.line);
  EXPECT_EQ(opening.failure, "STDIO: standard input: Bad file descriptor");
}

}  // namespace
}  // namespace ringstay
