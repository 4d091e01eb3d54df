// POSIX implementation of the port server trial: one TCP connection and a few Telnet
// bytes each way.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "admin/port_server_trial.h"
#include "platform/serial/tcp_connect.h"

namespace ringstay {

namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kComPortOption = 44;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads the server's Telnet stream for its answer to WILL COM-PORT-OPTION.
class AnswerReader {
 public:
  enum class Verdict { kPending, kAnswered, kRefused };

  Verdict Feed(uint8_t byte) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          sawData_ = true;
        }
        break;
      case State::kCommand:
        if (byte == kDo || byte == kDont || byte == kWill || byte == kWont) {
          verb_ = byte;
          state_ = State::kOption;
        } else if (byte == kSb) {
          state_ = State::kSubOption;
        } else {
          state_ = State::kData;  // a two-byte command, or an escaped 255
        }
        break;
      case State::kOption:
        state_ = State::kData;
        if (byte == kComPortOption) {
          if (verb_ == kDo || verb_ == kWill) return Verdict::kAnswered;
          if (verb_ == kDont) return Verdict::kRefused;
        }
        break;
      case State::kSubOption:
        // A COM-PORT message is an answer in itself.
        if (byte == kComPortOption) return Verdict::kAnswered;
        state_ = State::kSubBody;
        break;
      case State::kSubBody:
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        state_ = byte == kSe ? State::kData : State::kSubBody;
        break;
    }
    return Verdict::kPending;
  }
  bool sawData() const { return sawData_; }

 private:
  enum class State { kData, kCommand, kOption, kSubOption, kSubBody, kSubIac };
  State state_ = State::kData;
  uint8_t verb_ = 0;
  bool sawData_ = false;
};

void SplitHostAndPort(const std::string& hostAndPort, std::string& host, std::string& port) {
  const size_t colon = hostAndPort.rfind(':');
  host = hostAndPort.substr(0, colon);
  port = colon == std::string::npos ? std::string() : hostAndPort.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
}

}  // namespace

PortServerTrial TryPortServer(const std::string& hostAndPort, double seconds) {
  PortServerTrial trial;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  std::string host;
  std::string port;
  SplitHostAndPort(hostAndPort, host, port);
  const int fd = ConnectTcp(host, port, MillisecondsLeft(deadline), trial.failure);
  if (fd < 0) return trial;
  trial.connected = true;
  const uint8_t offer[] = {kIac, kWill, kComPortOption};
  if (::send(fd, offer, sizeof offer, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof offer)) {
    trial.failure =
        std::string("the offer of the COM-PORT option could not be sent: ") + std::strerror(errno);
    ::close(fd);
    return trial;
  }
  AnswerReader reader;
  for (;;) {
    pollfd poll{fd, POLLIN, 0};
    const int ready = ::poll(&poll, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      trial.failure = reader.sawData() ? "it sent data but no answer to the COM-PORT option"
                                       : "no answer to the COM-PORT option within " +
                                             std::to_string(static_cast<int>(seconds)) + " seconds";
      break;
    }
    uint8_t chunk[512];
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      trial.failure =
          std::string(reader.sawData() ? "it sent data that is not Telnet and " : "it ") +
          "closed the connection without an answer to the COM-PORT option";
      break;
    }
    AnswerReader::Verdict verdict = AnswerReader::Verdict::kPending;
    for (ssize_t i = 0; i < got && verdict == AnswerReader::Verdict::kPending; ++i) {
      verdict = reader.Feed(chunk[i]);
    }
    if (verdict == AnswerReader::Verdict::kAnswered) {
      trial.answered = true;
      break;
    }
    if (verdict == AnswerReader::Verdict::kRefused) {
      trial.failure = "it refused the COM-PORT option: a Telnet server, but not an RFC 2217 one";
      break;
    }
  }
  ::close(fd);
  return trial;
}

}  // namespace ringstay
