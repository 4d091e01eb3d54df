// The RFC 2217 client, through the driver emulation, against a one-connection server on
// 127.0.0.1 that the test plays byte by byte.
#include "platform/serial/serial_rfc2217.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "platform/serial/fossil_posix.h"
#include "platform/serial/fossil_test_support.h"
#include "platform/terminal/headless_console.h"

namespace ringstay {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// IAC SB COM-PORT-OPTION body IAC SE
std::string ComPort(std::initializer_list<int> body) {
  return Bytes({0xFF, 0xFA, 44}) + Bytes(body) + Bytes({0xFF, 0xF0});
}

class TestServer {
 public:
  TestServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~TestServer() {
    Join();
    if (peer_ >= 0) ::close(peer_);
    ::close(listener_);
  }

  std::string address() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  // Accepts the client in the background and sends `greeting` at once, as a server
  // that reports the modem state on connect does.
  void AcceptWith(std::string greeting) {
    accepter_ = std::thread([this, greeting] {
      peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      Send(greeting);
    });
  }
  void Join() {
    if (accepter_.joinable()) accepter_.join();
  }

  void Send(const std::string& bytes) {
    if (!bytes.empty()) [[maybe_unused]]
      ssize_t n = ::send(peer_, bytes.data(), bytes.size(), 0);
  }
  void Close() {
    ::close(peer_);
    peer_ = -1;
  }
  // Ends its side of the connection in order (a close with the client's bytes unread
  // would be a reset).
  void Finish() { ::shutdown(peer_, SHUT_WR); }
  // Closes with a reset, as a port server that drops its client does.
  void Reset() {
    const linger now{1, 0};
    ::setsockopt(peer_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    Close();
  }

  // Reads what the client sends until `wanted` has been seen since the last mark;
  // gives up after a few quiet seconds so that a fault fails the test instead of hanging it.
  bool Expect(const std::string& wanted) {
    while (seen.find(wanted, mark_) == std::string::npos) {
      if (!ReadMore()) return false;
    }
    return true;
  }
  // Everything after the mark, and a new mark at the end.
  std::string TakeSinceMark() {
    std::string taken = seen.substr(mark_);
    mark_ = seen.size();
    return taken;
  }
  // Reads until the client closes the connection.
  bool ReadToEnd() {
    while (ReadMore()) {
    }
    return ended_;
  }

  std::string seen;  // every byte the client sent

 private:
  bool ReadMore() {
    pollfd ready{peer_, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) return false;
    char chunk[4096];
    const ssize_t n = ::recv(peer_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    seen.append(chunk, static_cast<size_t>(n));
    return true;
  }

  int listener_ = -1;
  int peer_ = -1;
  int port_ = 0;
  size_t mark_ = 0;
  bool ended_ = false;
  std::thread accepter_;
};

const std::string kCarrierOn = ComPort({107, 0x80});
const std::string kCarrierOff = ComPort({107, 0x00});

class Rfc2217FossilTest : public ::testing::Test {
 protected:
  Rfc2217FossilTest() : waiter(clock), keyboard(noKeys, waiter), fossil(keyboard, screen, waiter) {
    fossil.deviceFor = [this](uint16_t) { return server.address(); };
  }

  static constexpr uint16_t kPort = 0;

  void Open(const std::string& greeting = kCarrierOn) {
    server.AcceptWith(greeting);
    ASSERT_EQ(fossil.Initialise(kPort), kFossilSignature) << fossil.OpenFailureReason();
    server.Join();
  }

  void Send(const std::string& text) {
    for (char ch : text) ASSERT_TRUE(fossil.Send(kPort, static_cast<uint8_t>(ch)));
  }

  std::string ReceiveBytes(size_t count) { return ringstay::ReceiveBytes(fossil, kPort, count); }

  bool WaitOutputSent() { return ringstay::WaitOutputSent(fossil, kPort); }

  // Status requests until carrier is as `wanted`, the way CarrierPresent asks.
  bool CarrierBecomes(bool wanted) {
    for (int tries = 0; tries < 2000; ++tries) {
      if (fossil.Status(kPort).carrier() == wanted) return true;
      ::usleep(1000);
    }
    return false;
  }

  TestServer server;
  RealClock clock;
  PosixWaiter waiter;
  NoKeyboard noKeys;
  Keyboard keyboard;
  Screen screen;
  PosixFossil fossil;
};

TEST_F(Rfc2217FossilTest, InitialiseNegotiatesAndReadsTheCallerAlreadyOnLine) {
  Open(kCarrierOn);
  // The first modem state arrived before initialise returned.
  EXPECT_TRUE(fossil.Status(kPort).carrier());
  EXPECT_TRUE(server.Expect(Bytes({0xFF, 0xFB, 0})));    // WILL BINARY
  EXPECT_TRUE(server.Expect(Bytes({0xFF, 0xFD, 0})));    // DO BINARY
  EXPECT_TRUE(server.Expect(Bytes({0xFF, 0xFB, 44})));   // WILL COM-PORT-OPTION
  EXPECT_TRUE(server.Expect(ComPort({1, 0, 0, 0, 0})));  // SET-BAUDRATE 0: the port's rate?
  EXPECT_TRUE(server.Expect(ComPort({11, 0x88})));       // SET-MODEMSTATE-MASK carrier + change
}

TEST_F(Rfc2217FossilTest, DataIsEscapedOnTheWayOutAndUnescapedOnTheWayIn) {
  // The server agrees to everything and then sends data; only the data reaches the program.
  Open(Bytes({0xFF, 0xFD, 0, 0xFF, 0xFB, 0, 0xFF, 0xFD, 44}) + kCarrierOn);
  server.TakeSinceMark();
  server.Send(std::string("OK\r\0\xFF\xFF\r\n", 8));
  EXPECT_EQ(ReceiveBytes(6), std::string("OK\r\0\xFF\r", 6));
  EXPECT_EQ(ReceiveBytes(1), "\n");

  Send(std::string("AT\r\xFF\n", 5));
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_TRUE(server.Expect(std::string("AT\r\xFF\xFF\n", 6)));
}

TEST_F(Rfc2217FossilTest, CarrierFollowsTheModemStateNotifications) {
  Open(kCarrierOff);
  EXPECT_FALSE(fossil.Status(kPort).carrier());
  server.Send(kCarrierOn);
  EXPECT_TRUE(CarrierBecomes(true));
  server.Send(ComPort({107, 0x30}));  // CTS and DSR, no carrier
  EXPECT_TRUE(CarrierBecomes(false));
  server.Send(ComPort({107, 0x88}));  // carrier, with its change bit
  EXPECT_TRUE(CarrierBecomes(true));
}

TEST_F(Rfc2217FossilTest, SetBaudRateSendsSpeedDataSizeParityAndStopSize) {
  struct Row {
    uint8_t lineParameters;
    std::string expected;
  };
  const Row rows[] = {
      {0xE3, ComPort({1, 0, 0, 0x25, 0x80}) + ComPort({2, 8}) + ComPort({3, 1}) + ComPort({4, 1})},
      {0x1A, ComPort({1, 0, 0, 0x4B, 0x00}) + ComPort({2, 7}) + ComPort({3, 3}) + ComPort({4, 1})},
      {0x2D, ComPort({1, 0, 0, 0x96, 0x00}) + ComPort({2, 6}) + ComPort({3, 2}) + ComPort({4, 2})},
  };
  Open();
  ASSERT_TRUE(server.Expect(ComPort({11, 0x88})));
  server.TakeSinceMark();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lineParameters);
    fossil.SetLine(kPort, row.lineParameters);
    EXPECT_TRUE(server.Expect(row.expected));
    EXPECT_EQ(server.TakeSinceMark(), row.expected);
  }
  // A line byte of 0 sends nothing: the next thing the server sees is the DTR request.
  fossil.SetLine(kPort, 0x00);
  fossil.SetDtr(kPort, true);
  EXPECT_TRUE(server.Expect(ComPort({5, 8})));
  EXPECT_EQ(server.TakeSinceMark(), ComPort({5, 8}));
}

TEST_F(Rfc2217FossilTest, DtrAndPurgeBecomeSetControlAndPurgeData) {
  Open();
  fossil.SetDtr(kPort, false);
  EXPECT_TRUE(server.Expect(ComPort({5, 9})));
  fossil.SetDtr(kPort, true);
  EXPECT_TRUE(server.Expect(ComPort({5, 8})));
  server.Send("NO CARRIER\r\n");
  ASSERT_EQ(ReceiveBytes(1), "N");
  fossil.PurgeInput(kPort);
  EXPECT_TRUE(server.Expect(ComPort({12, 1})));
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);  // what had arrived went too
}

TEST_F(Rfc2217FossilTest, WhatWasSentGoesBeforeEveryRequestThatActsOnTheLine) {
  // Output is gathered below the requests; a request that acts on the line must not
  // overtake it: a hang-up would cut the text off, a purge would let its reply through.
  struct Row {
    const char* request;
    std::function<void(FossilDriver&)> make;
    std::string then;  // what the server sees for the request
  };
  const Row rows[] = {
      {"DTR down", [](FossilDriver& d) { d.SetDtr(kPort, false); }, ComPort({5, 9})},
      {"DTR up", [](FossilDriver& d) { d.SetDtr(kPort, true); }, ComPort({5, 8})},
      {"purge input", [](FossilDriver& d) { d.PurgeInput(kPort); }, ComPort({12, 1})},
      {"set line", [](FossilDriver& d) { d.SetLine(kPort, 0xE3); }, ComPort({1, 0, 0, 0x25, 0x80})},
  };
  Open();
  ASSERT_TRUE(server.Expect(ComPort({11, 0x88})));
  server.TakeSinceMark();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    Send("text");
    row.make(fossil);
    ASSERT_TRUE(server.Expect(row.then));
    EXPECT_EQ(server.TakeSinceMark().substr(0, 4 + row.then.size()), "text" + row.then);
  }
}

TEST_F(Rfc2217FossilTest, WhatWasGatheredForTheCallerIsDroppedOnceTheCarrierIsSeenGone) {
  Open();
  ASSERT_TRUE(server.Expect(ComPort({11, 0x88})));
  Send("s");  // offered while the carrier is there
  server.Send(kCarrierOff);
  // More than a tick: the driver's next request looks at the line before it writes.
  ::usleep(100000);
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_FALSE(fossil.Status(kPort).carrier());
  // What is offered once the carrier is known gone is for the modem, and goes.
  Send("ATH0\r");
  EXPECT_TRUE(WaitOutputSent());
  ASSERT_TRUE(server.Expect("ATH0\r"));
  EXPECT_EQ(server.seen.find('s'), std::string::npos);
}

TEST_F(Rfc2217FossilTest, AfterTheProgramsOwnHangUpWhatIsSentIsForTheModemAndGoes) {
  Open();
  ASSERT_TRUE(server.Expect(ComPort({11, 0x88})));
  fossil.SetDtr(kPort, false);
  fossil.SetDtr(kPort, true);
  Send("ATH1\r");
  server.Send(kCarrierOff);  // reported late, after the next command was offered
  ::usleep(100000);
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_TRUE(server.Expect("ATH1\r"));
  EXPECT_FALSE(fossil.Status(kPort).carrier());
}

TEST_F(Rfc2217FossilTest, CloseLetsTheConnectionGoWithoutDroppingDtr) {
  Open();
  Send("BYE\r\n");
  fossil.Close(kPort);
  EXPECT_TRUE(server.ReadToEnd());
  EXPECT_NE(server.seen.find("BYE\r\n"), std::string::npos);
  EXPECT_EQ(server.seen.find(ComPort({5, 9})), std::string::npos);
  EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
}

TEST_F(Rfc2217FossilTest, AnOverLongSubnegotiationIsALostConnectionNotTheCallersKeys) {
  Open();
  // Far past what libtelnet buffers; it would go on to read the rest as data.
  server.Send(Bytes({0xFF, 0xFA, 44}) + std::string(100000, 'A') + Bytes({0xFF, 0xF0}) + "ok");
  EXPECT_TRUE(CarrierBecomes(false));
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
  EXPECT_EQ(fossil.ConnectionLost(),
            "the port server sent a Telnet subnegotiation too long to take");
}

TEST(Rfc2217FossilLoss, ALostConnectionSaysWhyInTheSystemsWords) {
  const struct {
    const char* what;
    void (TestServer::*end)();
    std::string why;
  } cases[] = {
      {"closed", &TestServer::Finish, "closed by the port server"},
      {"reset", &TestServer::Reset, "Connection reset by peer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestServer server;
    RealClock clock;
    PosixWaiter waiter(clock);
    NoKeyboard noKeys;
    Keyboard keyboard(noKeys, waiter);
    Screen screen;
    PosixFossil fossil(keyboard, screen, waiter);
    fossil.deviceFor = [&server](uint16_t) { return server.address(); };
    server.AcceptWith(kCarrierOn);
    ASSERT_EQ(fossil.Initialise(0), kFossilSignature) << fossil.OpenFailureReason();
    server.Join();
    EXPECT_EQ(fossil.ConnectionLost(), "");
    (server.*c.end)();
    for (int tries = 0; tries < 2000 && fossil.Status(0).carrier(); ++tries) ::usleep(1000);
    EXPECT_FALSE(fossil.Status(0).carrier());
    EXPECT_EQ(fossil.ConnectionLost(), c.why);
    fossil.Close(0);
    EXPECT_EQ(fossil.ConnectionLost(), "") << "a closed port has no connection to lose";
  }
}

TEST_F(Rfc2217FossilTest, AClosedConnectionIsCarrierLostAndNothingJams) {
  Open();
  server.Close();
  EXPECT_TRUE(CarrierBecomes(false));
  EXPECT_EQ(fossil.Peek(kPort), std::nullopt);
  for (int i = 0; i < 2 * static_cast<int>(PosixFossil::kTransmitCapacity); ++i) {
    ASSERT_TRUE(fossil.Send(kPort, 'A')) << i;
  }
  EXPECT_TRUE(WaitOutputSent());
  EXPECT_EQ(fossil.Status(kPort).word, kStatusOutputEmpty | kStatusTransmitRoom);
}

TEST(Rfc2217Line, ARefusedConnectionFailsWithTheAddressAndReason) {
  // A bound socket that does not listen refuses connections.
  const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), size), 0);
  ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &size);
  const std::string name = "rfc2217://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  const LineOpening opening = Rfc2217Line::Connect(name);
  ::close(bound);
  EXPECT_FALSE(opening.line);
  EXPECT_EQ(opening.failure, name + ": Connection refused");
}

TEST(Rfc2217Line, AnAddressWithoutHostOrPortIsRefusedAsSuch) {
  for (const char* name : {"rfc2217://localhost", "rfc2217://:2217",
                           "rfc2217://host:", "rfc2217://[::1]2217", "rfc2217://"}) {
    SCOPED_TRACE(name);
    const LineOpening opening = Rfc2217Line::Connect(name);
    EXPECT_FALSE(opening.line);
    EXPECT_EQ(opening.failure, std::string(name) + ": expected rfc2217://HOST:PORT");
  }
}

TEST(Rfc2217Line, TheServersRateTimesTheLineUntilTheProgramSetsOne) {
  TestServer server;
  server.AcceptWith(kCarrierOn + ComPort({101, 0, 0, 0x25, 0x80}));  // 9600
  const LineOpening opening = Rfc2217Line::Connect(server.address());
  server.Join();
  ASSERT_TRUE(opening.line) << opening.failure;
  SerialLine& line = *opening.line;
  uint8_t into[16];
  for (int tries = 0; tries < 2000 && line.BitsPerSecond() == 0; ++tries) {
    line.Read(into);
    ::usleep(1000);
  }
  EXPECT_EQ(line.BitsPerSecond(), 9600);
  line.SetParameters({1200, 8, Parity::kNone, 1});
  EXPECT_EQ(line.BitsPerSecond(), 1200);
}

TEST(Rfc2217Line, AServerThatNeverReportsTheModemStateLeavesCarrierAbsent) {
  TestServer server;
  server.AcceptWith("");
  const LineOpening opening = Rfc2217Line::Connect(server.address(), {3000, 20});
  server.Join();
  ASSERT_TRUE(opening.line) << opening.failure;
  EXPECT_FALSE(opening.line->Carrier());
}

}  // namespace
}  // namespace ringstay
