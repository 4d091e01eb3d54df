// The driver emulation over a pseudo-terminal pair (the test plays the modem) and over
// /dev/null. A pseudo-terminal has no modem lines, so carrier reads absent throughout.
#include "platform/serial/fossil_posix.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "fakes/pty_pair.h"
#include "platform/serial/fossil_test_support.h"
#include "platform/terminal/headless_console.h"

namespace ringstay {
namespace {

class PosixFossilTest : public ::testing::Test {
 protected:
  PosixFossilTest() : waiter(clock), keyboard(noKeys, waiter), fossil(keyboard, screen, waiter) {
    fossil.deviceFor = [this](uint16_t port) {
      portsAsked.push_back(port);
      return device.empty() ? pty.path : device;
    };
  }
  void SetUp() override { ASSERT_TRUE(pty.ok()); }

  static constexpr uint16_t kPort = 1;
  void Open() {
    ASSERT_EQ(fossil.Initialise(kPort), kFossilSignature) << fossil.OpenFailureReason();
  }

  std::string ReceiveBytes(size_t count) { return ringstay::ReceiveBytes(fossil, kPort, count); }

  bool WaitOutputSent() { return ringstay::WaitOutputSent(fossil, kPort); }

  // Offers the bytes 0, 1, ... 250, 0, 1, ... until the driver refuses one; returns how
  // many it took.
  size_t FillUntilRefused() {
    size_t taken = 0;
    while (fossil.Send(kPort, static_cast<uint8_t>(taken % 251))) ++taken;
    return taken;
  }

  speed_t TerminalSpeed() const {
    const termios settings = pty.TerminalSettings();
    return ::cfgetospeed(&settings);
  }

  PtyPair pty;
  std::string device;  // when set, opened instead of the pseudo-terminal
  std::vector<uint16_t> portsAsked;
  RealClock clock;
  PosixWaiter waiter;
  NoKeyboard noKeys;
  Keyboard keyboard;
  Screen screen;
  PosixFossil fossil;
};

TEST_F(PosixFossilTest, PortFunctionsOfAClosedPortAnswerWithoutWaitingForEver) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before initialise" : "after the close");
    // No carrier, nothing to wait for.
    EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
    EXPECT_TRUE(fossil.Send(kPort, 'A'));  // taken and dropped
    EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
    EXPECT_EQ(fossil.Read(kPort), 0);
    fossil.SetLine(kPort, 0xE3);
    fossil.SetDtr(kPort, false);
    fossil.PurgeInput(kPort);
    fossil.Close(kPort);
    Open();
    fossil.Close(kPort);
  }
  EXPECT_EQ(pty.TakeWaiting(), "");  // nothing reached the line while it was closed
}

TEST_F(PosixFossilTest, KeyboardAndScreenWorkWithoutAnOpenPort) {
  EXPECT_FALSE(fossil.PeekLocalKey(kPort));
  fossil.LocalWrite(kPort, 'O');
  fossil.LocalWrite(kPort, 'K');
  EXPECT_EQ(screen.shown(), "OK");
}

TEST_F(PosixFossilTest, InitialiseOpensTheConfiguredDevice) {
  EXPECT_EQ(fossil.Initialise(kPort), kFossilSignature);
  EXPECT_EQ(portsAsked, std::vector<uint16_t>{1});
  EXPECT_EQ(fossil.OpenFailureReason(), "");
}

TEST_F(PosixFossilTest, InitialiseFailureAnswersOtherThanTheSignatureWithAReason) {
  device = "/nonexistent/ttyS1";
  EXPECT_NE(fossil.Initialise(kPort), kFossilSignature);
  EXPECT_EQ(fossil.OpenFailureReason(), "/nonexistent/ttyS1: No such file or directory");
  EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
}

TEST_F(PosixFossilTest, BytesFlowBothWaysUnchanged) {
  Open();
  const std::string fromModem = std::string("CONNECT 2400\r\n\xFF\x11\x13\x00", 18);
  pty.Send(fromModem);
  EXPECT_EQ(ReceiveBytes(fromModem.size()), fromModem);
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);

  const std::string toModem = std::string("ATZ\r\xFF\x00\n", 7);
  for (char ch : toModem) EXPECT_TRUE(fossil.Send(kPort, static_cast<uint8_t>(ch)));
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_EQ(pty.Take(toModem.size()), toModem);
}

TEST_F(PosixFossilTest, PeekLeavesTheByteAndStatusReportsIt) {
  Open();
  pty.Send("R");
  std::optional<uint8_t> peeked;
  for (int tries = 0; tries < 500 && !peeked; ++tries) peeked = fossil.Peek(kPort);
  EXPECT_EQ(peeked, 'R');
  EXPECT_EQ(fossil.Peek(kPort), 'R');
  const LineStatus status = fossil.Status(kPort);
  EXPECT_TRUE(status.inputWaiting());
  EXPECT_FALSE(status.carrier());
  EXPECT_EQ(fossil.Read(kPort), 'R');
  EXPECT_FALSE(fossil.Status(kPort).inputWaiting());
}

TEST_F(PosixFossilTest, AFullTransmitBufferRefusesAndLosesNothing) {
  Open();
  const size_t firstFill = FillUntilRefused();
  ASSERT_GE(firstFill, PosixFossil::kTransmitCapacity);
  EXPECT_EQ(fossil.Status(kPort).word & (kStatusTransmitRoom | kStatusOutputEmpty), 0);

  // Go on as SendToModem does, offering a refused byte again, while the modem end reads.
  const size_t total = 3 * firstFill;
  std::string arrived = pty.TakeWaiting();
  int refusals = 1;
  for (size_t offered = firstFill; offered < total; ++offered) {
    while (!fossil.Send(kPort, static_cast<uint8_t>(offered % 251))) {
      ++refusals;
      arrived += pty.TakeWaiting();
    }
  }
  for (int tries = 0; tries < 1000 && arrived.size() < total; ++tries) {
    fossil.Status(kPort);
    arrived += pty.TakeWaiting();
  }
  EXPECT_GT(refusals, 1);
  ASSERT_EQ(arrived.size(), total);
  for (size_t i = 0; i < arrived.size(); ++i) {
    if (static_cast<uint8_t>(arrived[i]) != i % 251) FAIL() << "byte " << i << " wrong";
  }
}

TEST_F(PosixFossilTest, OutputEmptyOnceTheLineHasTakenEverything) {
  Open();
  EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
  const size_t offered = FillUntilRefused();
  EXPECT_FALSE(fossil.Status(kPort).outputEmpty());
  size_t arrived = 0;
  LineStatus status;
  for (int tries = 0; tries < 1000 && !status.outputEmpty(); ++tries) {
    arrived += pty.TakeWaiting().size();
    status = fossil.Status(kPort);
  }
  EXPECT_EQ(status.word, kStatusOutputEmpty | kStatusTransmitRoom);
  EXPECT_EQ(arrived + pty.TakeWaiting().size(), offered);
}

TEST_F(PosixFossilTest, FullReceiveBufferOverrunsAndPurgeEmptiesIt) {
  Open();
  // More than the driver's buffer holds: the excess is lost, as on a UART, and the
  // terminal is drained so that it cannot keep every wait awake.
  const std::string junk(PosixFossil::kReceiveCapacity + 900, 'x');
  pty.Send(junk);
  // Status requests look at the line once a tick; the terminal delivers in pieces, so
  // it counts as drained once it has stayed empty across a look.
  int drainedLooks = 0;
  for (int tries = 0; tries < 5000 && drainedLooks < 2; ++tries) {
    const bool input = fossil.Status(kPort).inputWaiting();
    int queued = -1;
    ::ioctl(pty.terminal, FIONREAD, &queued);
    drainedLooks = input && queued == 0 ? drainedLooks + 1 : 0;
    ::usleep(60000);
  }
  ASSERT_EQ(drainedLooks, 2);

  fossil.PurgeInput(kPort);
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
  EXPECT_FALSE(fossil.Status(kPort).inputWaiting());
  pty.Send("OK");
  EXPECT_EQ(ReceiveBytes(2), "OK");
}

TEST_F(PosixFossilTest, SetBaudRateFollowsTheLineByteAndZeroLeavesTheLineAlone) {
  Open();
  fossil.SetLine(kPort, 0xA3);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B2400));
  fossil.SetLine(kPort, 0x00);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B2400));
  fossil.SetLine(kPort, 0x03);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B19200));
}

TEST_F(PosixFossilTest, CloseReleasesTheLineWithoutHangingUp) {
  // On a serial port DTR drops at the last close only when HUPCL is set; a pseudo-
  // terminal has no DTR, so the test checks the flag and that the line still carries data.
  termios shared = pty.TerminalSettings();
  shared.c_cflag |= HUPCL;
  ASSERT_EQ(::tcsetattr(pty.terminal, TCSANOW, &shared), 0);
  Open();
  fossil.Close(kPort);
  const termios after = pty.TerminalSettings();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  EXPECT_EQ(after.c_lflag, shared.c_lflag);  // the line is handed back as it was found
  pty.Send("still here\n");
  char chunk[16] = {};
  pollfd ready{pty.terminal, POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  EXPECT_EQ(::read(pty.terminal, chunk, sizeof chunk), 11);
  EXPECT_STREQ(chunk, "still here\n");
}

TEST_F(PosixFossilTest, ANonTerminalDeviceIsAPlainStreamWithoutCarrier) {
  device = "/dev/null";
  Open();
  EXPECT_TRUE(fossil.Send(kPort, 'A'));
  fossil.SetDtr(kPort, false);
  fossil.SetDtr(kPort, true);
  fossil.SetLine(kPort, 0xE3);
  EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);  // its end of input is not a byte
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
}

TEST_F(PosixFossilTest, AHungUpLineKeepsAnsweringSoNoLoopWaitsForEver) {
  Open();
  ::close(pty.modem);
  pty.modem = -1;
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
  for (int i = 0; i < 2 * static_cast<int>(PosixFossil::kTransmitCapacity); ++i) {
    ASSERT_TRUE(fossil.Send(kPort, 'A')) << i;
  }
  EXPECT_TRUE(WaitOutputSent());
}

}  // namespace
}  // namespace ringstay
