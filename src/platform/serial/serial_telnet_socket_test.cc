// A telnet caller on a socket handed over by the host: the test holds the caller's end
// of a connected pair and speaks telnet on it.
#include "platform/serial/serial_telnet_socket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/serial/serial_open.h"

namespace ringstay {
namespace {

constexpr char IAC = '\xff';
constexpr char DO = '\xfd';
constexpr char DONT = '\xfe';
constexpr char WILL = '\xfb';
constexpr char WONT = '\xfc';
constexpr char kEcho = 1;
constexpr char kSuppressGoAhead = 3;
constexpr char kTerminalType = 24;
constexpr char kWindowSize = 31;

class TelnetSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    hosts = pair[0];
    caller = pair[1];
    // The door gets a descriptor of its own for the host's connection.
    LineOpening opening = OpenSerialLine(SocketLineName(::dup(hosts)));
    ASSERT_TRUE(opening.line) << opening.failure;
    line = std::move(opening.line);
  }
  void TearDown() override {
    line.reset();
    if (caller >= 0) ::close(caller);
    ::close(hosts);
  }

  void CallerSends(const std::string& bytes) {
    ASSERT_EQ(::send(caller, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // What the caller was sent, waiting a little for it.
  std::string CallerReceives() {
    std::string got;
    pollfd ready{caller, POLLIN, 0};
    while (::poll(&ready, 1, got.empty() ? 2000 : 50) == 1) {
      char chunk[256];
      const ssize_t n = ::recv(caller, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }
  // What the door reads, as the driver reads it.
  std::string DoorReads() {
    std::string got;
    for (int tries = 0; tries < 20; ++tries) {
      pollfd ready{line->fd(), POLLIN, 0};
      ::poll(&ready, 1, 20);
      uint8_t chunk[64];
      const LineRead read = line->Read(chunk);
      got.append(reinterpret_cast<const char*>(chunk), read.count);
      if (read.closed) break;
    }
    return got;
  }
  size_t DoorWrites(const std::string& text) {
    return line->Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }

  int hosts = -1;
  int caller = -1;
  std::unique_ptr<SerialLine> line;
};

TEST_F(TelnetSocketTest, DataIsUnframedBothWaysWithTheByteFfDoubled) {
  CallerSends(std::string("55\xff\xff") + "1\x1b[21~");
  EXPECT_EQ(DoorReads(), "55\xff" "1\x1b[21~");  // the F10 sequence is only bytes
  EXPECT_EQ(DoorWrites("\xff" "A\r\n"), 4u);
  EXPECT_EQ(CallerReceives(), "\xff\xff" "A\r\n");
  EXPECT_TRUE(line->Carrier());
}

TEST_F(TelnetSocketTest, ALineEndOfTheClientReadsAsOneCr) {
  const struct {
    std::string sent;
    std::string read;
  } cases[] = {
      {std::string("12\r\0", 4), "12\r"},
      {"12\r\n", "12\r"},
      {"12\r", "12\r"},
      {std::string("\r\0\r\n\r\r\n", 7), "\r\r\r\r"},
      {"a\nb", "a\nb"},  // a line feed alone is a byte of its own
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.sent);
    CallerSends(each.sent);
    EXPECT_EQ(DoorReads(), each.read);
  }
  // The pair split across two reads.
  CallerSends("9\r");
  EXPECT_EQ(DoorReads(), "9\r");
  CallerSends(std::string("\0" "8", 2));
  EXPECT_EQ(DoorReads(), "8");
}

TEST_F(TelnetSocketTest, NegotiationIsAnsweredAndNeverReadAsData) {
  const struct {
    std::string asked;
    std::string answer;
  } cases[] = {
      {{IAC, DO, kEcho}, {IAC, WILL, kEcho}},  // the door echoes
      {{IAC, DO, kSuppressGoAhead}, {IAC, WILL, kSuppressGoAhead}},
      {{IAC, WILL, kEcho}, {IAC, DONT, kEcho}},  // the client must not echo too
      {{IAC, DO, kTerminalType}, {IAC, WONT, kTerminalType}},
      {{IAC, WILL, kWindowSize}, {IAC, DONT, kWindowSize}},
  };
  for (const auto& each : cases) {
    CallerSends(each.asked + "x");
    EXPECT_EQ(DoorReads(), "x");
    EXPECT_EQ(CallerReceives(), each.answer);
  }
}

TEST_F(TelnetSocketTest, TheCallerGoneClosesTheLineAndTheHostsDescriptorIsLeftAsFound) {
  const int flags = ::fcntl(hosts, F_GETFL);
  ::close(caller);
  caller = -1;
  DoorReads();
  uint8_t chunk[8];
  EXPECT_TRUE(line->Read(chunk).closed);
  EXPECT_FALSE(line->Carrier());
  EXPECT_EQ(DoorWrites("lost"), 4u);  // taken and dropped
  line.reset();
  EXPECT_EQ(::fcntl(hosts, F_GETFL), flags & ~O_NONBLOCK);
}

TEST_F(TelnetSocketTest, TheDoorLeavesTheConnectionOpenForTheHost) {
  line.reset();
  // The door's descriptor is gone, not the connection, and its flags are the host's.
  EXPECT_EQ(::fcntl(hosts, F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(::send(hosts, "back", 4, 0), 4);
  EXPECT_EQ(CallerReceives(), "back");
}

TEST(TelnetSocketLine, OnlyAConnectedStreamSocketIsTaken) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  EXPECT_EQ(OpenSerialLine(SocketLineName(pipeEnds[0])).failure,
            "socket:" + std::to_string(pipeEnds[0]) + ": not a socket");
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  const int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(unconnected, 0);
  EXPECT_EQ(OpenSerialLine(SocketLineName(unconnected)).failure,
            "socket:" + std::to_string(unconnected) + ": Transport endpoint is not connected");
  ::close(unconnected);
  const int datagram = ::socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_EQ(OpenSerialLine(SocketLineName(datagram)).failure,
            "socket:" + std::to_string(datagram) + ": not a stream socket");
  ::close(datagram);
  EXPECT_EQ(OpenSerialLine("socket:987").failure, "socket:987: Bad file descriptor");
  EXPECT_EQ(OpenSerialLine("socket:x").failure, "socket:x: expected socket:DESCRIPTOR");
}

}  // namespace
}  // namespace ringstay
