// The driver emulation over a pseudo-terminal pair (the test plays the modem) and over
// /dev/null. A pseudo-terminal has no modem lines, so carrier reads absent throughout.
#include "platform/fossil_posix.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "fakes/pty_pair.h"
#include "platform/headless_console.h"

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

  uint16_t Call(uint16_t request) { return fossil.Call(request, 1); }
  void Open() { ASSERT_EQ(Call(0x0400), kFossilSignature) << fossil.OpenFailureReason(); }

  // The bytes the program would read: peek until something is waiting, then receive.
  std::string ReceiveBytes(size_t count) {
    std::string got;
    for (int tries = 0; tries < 500 && got.size() < count; ++tries) {
      if (Call(0x0C00) != kFossilNothing) got.push_back(static_cast<char>(Call(0x0200)));
    }
    return got;
  }

  // Status requests until output is empty, the way WaitOutputSent asks; false when it
  // never is.
  bool WaitOutputSent() {
    for (int tries = 0; tries < 2000; ++tries) {
      if ((Call(0x0300) & kStatusOutputEmpty) != 0) return true;
    }
    return false;
  }

  // Offers the bytes 0, 1, ... 250, 0, 1, ... until the driver refuses one; returns how
  // many it took.
  size_t FillUntilRefused() {
    size_t taken = 0;
    while (Call(static_cast<uint16_t>(0x0B00 + taken % 251)) != 0) ++taken;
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
  struct Row {
    uint16_t request;
    uint16_t expected;
  };
  const Row rows[] = {
      {0x0300, kStatusOutputEmpty | kStatusTransmitRoom},  // no carrier, nothing to wait for
      {0x0B41, 1},                                         // taken and dropped
      {0x0C00, kFossilNothing},
      {0x0200, 0},
      {0x00E3, 0},
      {0x0600, 0},
      {0x0A00, 0},
      {0x0500, 0},
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before initialise" : "after deinitialise");
    for (const Row& row : rows) {
      SCOPED_TRACE(row.request);
      EXPECT_EQ(Call(row.request), row.expected);
    }
    Open();
    Call(0x0500);
  }
  EXPECT_EQ(pty.TakeWaiting(), "");  // nothing reached the line while it was closed
}

TEST_F(PosixFossilTest, KeyboardAndScreenWorkWithoutAnOpenPort) {
  EXPECT_EQ(Call(0x0D00), kFossilNothing);
  Call(0x1500 + 'O');
  Call(0x1500 + 'K');
  EXPECT_EQ(screen.shown(), "OK");
}

TEST_F(PosixFossilTest, InitialiseOpensTheConfiguredDevice) {
  EXPECT_EQ(Call(0x0400), kFossilSignature);
  EXPECT_EQ(portsAsked, std::vector<uint16_t>{1});
  EXPECT_EQ(fossil.OpenFailureReason(), "");
}

TEST_F(PosixFossilTest, InitialiseFailureAnswersOtherThanTheSignatureWithAReason) {
  device = "/nonexistent/ttyS1";
  EXPECT_NE(Call(0x0400), kFossilSignature);
  EXPECT_EQ(fossil.OpenFailureReason(), "/nonexistent/ttyS1: No such file or directory");
  EXPECT_EQ(Call(0x0300), kStatusOutputEmpty | kStatusTransmitRoom);
}

TEST_F(PosixFossilTest, BytesFlowBothWaysUnchanged) {
  Open();
  const std::string fromModem = std::string("CONNECT 2400\r\n\xFF\x11\x13\x00", 18);
  pty.Send(fromModem);
  EXPECT_EQ(ReceiveBytes(fromModem.size()), fromModem);
  EXPECT_EQ(Call(0x0C00), kFossilNothing);

  const std::string toModem = std::string("ATZ\r\xFF\x00\n", 7);
  for (char ch : toModem) EXPECT_EQ(Call(static_cast<uint16_t>(0x0B00 + uint8_t(ch))), 1);
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_EQ(pty.Take(toModem.size()), toModem);
}

TEST_F(PosixFossilTest, PeekLeavesTheByteAndStatusReportsIt) {
  Open();
  pty.Send("R");
  uint16_t peeked = kFossilNothing;
  for (int tries = 0; tries < 500 && peeked == kFossilNothing; ++tries) peeked = Call(0x0C00);
  EXPECT_EQ(peeked, 'R');
  EXPECT_EQ(Call(0x0C00), 'R');
  EXPECT_EQ(Call(0x0300) & (kStatusInputWaiting | kStatusCarrier), kStatusInputWaiting);
  EXPECT_EQ(Call(0x0200), 'R');
  EXPECT_EQ(Call(0x0300) & kStatusInputWaiting, 0);
}

TEST_F(PosixFossilTest, AFullTransmitBufferRefusesAndLosesNothing) {
  Open();
  const size_t firstFill = FillUntilRefused();
  ASSERT_GE(firstFill, PosixFossil::kTransmitCapacity);
  EXPECT_EQ(Call(0x0300) & (kStatusTransmitRoom | kStatusOutputEmpty), 0);

  // Go on as SendToModem does, offering a refused byte again, while the modem end reads.
  const size_t total = 3 * firstFill;
  std::string arrived = pty.TakeWaiting();
  int refusals = 1;
  for (size_t offered = firstFill; offered < total; ++offered) {
    const auto request = static_cast<uint16_t>(0x0B00 + offered % 251);
    while (Call(request) == 0) {
      ++refusals;
      arrived += pty.TakeWaiting();
    }
  }
  for (int tries = 0; tries < 1000 && arrived.size() < total; ++tries) {
    Call(0x0300);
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
  EXPECT_EQ(Call(0x0300), kStatusOutputEmpty | kStatusTransmitRoom);
  const size_t offered = FillUntilRefused();
  EXPECT_EQ(Call(0x0300) & kStatusOutputEmpty, 0);
  size_t arrived = 0;
  uint16_t status = 0;
  for (int tries = 0; tries < 1000 && (status & kStatusOutputEmpty) == 0; ++tries) {
    arrived += pty.TakeWaiting().size();
    status = Call(0x0300);
  }
  EXPECT_EQ(status, kStatusOutputEmpty | kStatusTransmitRoom);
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
    const bool input = (Call(0x0300) & kStatusInputWaiting) != 0;
    int queued = -1;
    ::ioctl(pty.terminal, FIONREAD, &queued);
    drainedLooks = input && queued == 0 ? drainedLooks + 1 : 0;
    ::usleep(60000);
  }
  ASSERT_EQ(drainedLooks, 2);

  Call(0x0A00);
  EXPECT_EQ(Call(0x0C00), kFossilNothing);
  EXPECT_EQ(Call(0x0300) & kStatusInputWaiting, 0);
  pty.Send("OK");
  EXPECT_EQ(ReceiveBytes(2), "OK");
}

TEST_F(PosixFossilTest, SetBaudRateFollowsTheLineByteAndZeroLeavesTheLineAlone) {
  Open();
  Call(0x0000 + 0xA3);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B2400));
  Call(0x0000);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B2400));
  Call(0x0000 + 0x03);
  EXPECT_EQ(TerminalSpeed(), static_cast<speed_t>(B19200));
}

TEST_F(PosixFossilTest, DeinitialiseReleasesTheLineWithoutHangingUp) {
  // On a serial port DTR drops at the last close only when HUPCL is set; a pseudo-
  // terminal has no DTR, so the test checks the flag and that the line still carries data.
  termios shared = pty.TerminalSettings();
  shared.c_cflag |= HUPCL;
  ASSERT_EQ(::tcsetattr(pty.terminal, TCSANOW, &shared), 0);
  Open();
  Call(0x0500);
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
  EXPECT_EQ(Call(0x0B41), 1);
  Call(0x0600);
  Call(0x0601);
  Call(0x00E3);
  EXPECT_EQ(Call(0x0300), kStatusOutputEmpty | kStatusTransmitRoom);
  EXPECT_EQ(Call(0x0C00), kFossilNothing);  // its end of input is not a byte
  EXPECT_EQ(Call(0x0C00), kFossilNothing);
}

TEST_F(PosixFossilTest, AHungUpLineKeepsAnsweringSoNoLoopWaitsForEver) {
  Open();
  ::close(pty.modem);
  pty.modem = -1;
  EXPECT_EQ(Call(0x0C00), kFossilNothing);
  for (int i = 0; i < 2 * static_cast<int>(PosixFossil::kTransmitCapacity); ++i) {
    ASSERT_EQ(Call(0x0B41), 1) << i;
  }
  EXPECT_TRUE(WaitOutputSent());
}

}  // namespace
}  // namespace ringstay
