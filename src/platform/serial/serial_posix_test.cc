// The termios device line against a pseudo-terminal pair. A pseudo-terminal has no modem
// lines: carrier reads absent and DTR requests have no effect there, so these tests cover
// the data flow and the terminal settings.
#include "platform/serial/serial_posix.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "fakes/pty_pair.h"
#include "platform/serial/serial_open.h"

namespace ringstay {
namespace {

class DeviceLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ok()); }

  std::unique_ptr<SerialLine> Open() {
    LineOpening opening = OpenSerialLine(pty.path);
    EXPECT_TRUE(opening.line) << opening.failure;
    return std::move(opening.line);
  }

  // Reads from the line until `count` bytes came, with a bound instead of a hang.
  static std::string ReadLine(SerialLine& line, size_t count) {
    std::string got;
    for (int tries = 0; tries < 5000 && got.size() < count; ++tries) {
      uint8_t chunk[256];
      const LineRead read = line.Read(chunk);
      got.append(reinterpret_cast<char*>(chunk), read.count);
      if (read.count == 0) {
        pollfd ready{line.fd(), POLLIN, 0};
        ::poll(&ready, 1, 10);
      }
    }
    return got;
  }

  int QueuedForReading() const {
    int queued = 0;
    ::ioctl(pty.terminal, FIONREAD, &queued);
    return queued;
  }

  PtyPair pty;
};

TEST(MakeRawModemLine, RawDataWithoutHangUpAndWithSpeedAndFormatKept) {
  termios settings{};
  settings.c_cflag = CS7 | PARENB | CSTOPB | HUPCL | CRTSCTS;
  ::cfsetispeed(&settings, B2400);  // the speed lives in c_cflag too
  ::cfsetospeed(&settings, B2400);
  settings.c_iflag = ICRNL | IXON | ISTRIP | IXOFF;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_lflag = ECHO | ICANON | ISIG;
  MakeRawModemLine(settings);
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B2400));
  EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS),
            static_cast<tcflag_t>(CS7 | PARENB | CSTOPB | CRTSCTS));
  EXPECT_NE(settings.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(settings.c_cflag & HUPCL, 0u);
  EXPECT_EQ(settings.c_iflag, static_cast<tcflag_t>(IXOFF));
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG), 0u);
}

TEST(ApplyLineParameters, SetsSpeedWordLengthParityAndStopBits) {
  struct Row {
    LineParameters parameters;
    speed_t speed;
    tcflag_t format;  // CSIZE | PARENB | PARODD | CSTOPB as set
  };
  const Row rows[] = {
      {{9600, 8, Parity::kNone, 1}, B9600, CS8},
      {{300, 7, Parity::kEven, 1}, B300, CS7 | PARENB},
      {{1200, 7, Parity::kOdd, 2}, B1200, CS7 | PARENB | PARODD | CSTOPB},
      {{38400, 5, Parity::kNone, 2}, B38400, CS5 | CSTOPB},
      {{12345, 6, Parity::kNone, 1}, B2400, CS6},  // an unknown speed keeps the old one
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.parameters.bitsPerSecond);
    termios settings{};
    settings.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CLOCAL | CREAD;
    ::cfsetispeed(&settings, B2400);
    ::cfsetospeed(&settings, B2400);
    ApplyLineParameters(settings, row.parameters);
    EXPECT_EQ(::cfgetospeed(&settings), row.speed);
    EXPECT_EQ(::cfgetispeed(&settings), row.speed);
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB), row.format);
    EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  }
}

TEST_F(DeviceLineTest, OpeningMakesTheLineRawButKeepsItsSpeed) {
  termios before = pty.TerminalSettings();
  ::cfsetispeed(&before, B2400);
  ::cfsetospeed(&before, B2400);
  before.c_cflag = (before.c_cflag & ~CLOCAL) | HUPCL;
  before.c_iflag |= ICRNL | IXON;
  before.c_lflag |= ECHO | ICANON;
  ASSERT_EQ(::tcsetattr(pty.terminal, TCSANOW, &before), 0);

  auto line = Open();
  const termios after = pty.TerminalSettings();
  EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B2400));
  EXPECT_NE(after.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  EXPECT_EQ(after.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(after.c_lflag & (ECHO | ICANON), 0u);
}

TEST_F(DeviceLineTest, EveryByteValuePassesUnchangedBothWays) {
  auto line = Open();
  std::string all;
  for (int value = 0; value < 256; ++value) all.push_back(static_cast<char>(value));

  pty.Send(all);
  EXPECT_EQ(ReadLine(*line, all.size()), all);

  const auto* bytes = reinterpret_cast<const uint8_t*>(all.data());
  EXPECT_EQ(line->Write(std::span(bytes, all.size())), all.size());
  EXPECT_EQ(pty.Take(all.size()), all);
}

TEST_F(DeviceLineTest, PurgeThrowsAwayWhatTheTerminalHasQueued) {
  auto line = Open();
  pty.Send("RING\r\nRING\r\n");
  for (int tries = 0; tries < 5000 && QueuedForReading() < 12; ++tries) ::usleep(1000);
  ASSERT_EQ(QueuedForReading(), 12);

  line->PurgeInput();
  EXPECT_EQ(QueuedForReading(), 0);
  uint8_t chunk[16];
  EXPECT_EQ(line->Read(chunk).count, 0u);

  pty.Send("OK\r\n");
  EXPECT_EQ(ReadLine(*line, 4), "OK\r\n");
}

TEST_F(DeviceLineTest, SetParametersReachesTheTerminal) {
  // A pseudo-terminal keeps itself at 8 bits without parity, so only the speed shows here.
  auto line = Open();
  line->SetParameters({1200, 8, Parity::kNone, 1});
  termios settings = pty.TerminalSettings();
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B1200));
  line->SetParameters({9600, 8, Parity::kNone, 1});
  settings = pty.TerminalSettings();
  EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B9600));
}

TEST_F(DeviceLineTest, APseudoTerminalHasNoCarrier) {
  auto line = Open();
  EXPECT_FALSE(line->Carrier());
  line->SetDtr(false);  // no modem lines to change; must simply do nothing
  line->SetDtr(true);
  EXPECT_FALSE(line->Carrier());
}

TEST_F(DeviceLineTest, ClosingClearsAHangUpFlagSetMeanwhile) {
  auto line = Open();
  termios shared = pty.TerminalSettings();
  shared.c_cflag |= HUPCL;  // as another program sharing the port might
  ASSERT_EQ(::tcsetattr(pty.terminal, TCSANOW, &shared), 0);
  line.reset();
  EXPECT_EQ(pty.TerminalSettings().c_cflag & HUPCL, 0u);
}

TEST_F(DeviceLineTest, ClosingHandsTheLineBackAsItWasFoundButWithoutHangUpOnClose) {
  // A getty's or a BBS's cooked settings at 9600, hang-up on close set.
  termios found = pty.TerminalSettings();
  ::cfsetispeed(&found, B9600);
  ::cfsetospeed(&found, B9600);
  found.c_cflag = (found.c_cflag & ~static_cast<tcflag_t>(CLOCAL)) | HUPCL;
  found.c_iflag |= ICRNL | IXON;
  found.c_oflag |= OPOST | ONLCR;
  found.c_lflag |= ECHO | ICANON | ISIG;
  found.c_cc[VMIN] = 4;
  ASSERT_EQ(::tcsetattr(pty.terminal, TCSANOW, &found), 0);
  found = pty.TerminalSettings();  // as the terminal holds them

  auto line = Open();
  line->SetParameters({2400, 8, Parity::kNone, 1});  // the call-back's speed
  line.reset();

  const termios after = pty.TerminalSettings();
  EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B9600));
  EXPECT_EQ(after.c_iflag, found.c_iflag);
  EXPECT_EQ(after.c_oflag, found.c_oflag);
  EXPECT_EQ(after.c_lflag, found.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], found.c_cc[VMIN]);
  // HUPCL would drop DTR at the last close; the caller stays on line for the BBS.
  EXPECT_EQ(after.c_cflag, found.c_cflag & ~static_cast<tcflag_t>(HUPCL));
}

TEST_F(DeviceLineTest, AHungUpLineEndsItsInputAndDropsItsOutput) {
  auto line = Open();
  ::close(pty.modem);
  pty.modem = -1;
  uint8_t chunk[16];
  const LineRead got = line->Read(chunk);
  EXPECT_TRUE(got.closed);
  const uint8_t text[] = {'A', 'T', '\r'};
  EXPECT_EQ(line->Write(text), sizeof text);  // nobody can receive it; holding it would jam
}

}  // namespace
}  // namespace ringstay
