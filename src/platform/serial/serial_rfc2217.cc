// RFC 2217 client: BINARY both ways and COM-PORT-OPTION over a non-blocking TCP socket.
// Acknowledgements are never waited for; some servers never send them.
#include "platform/serial/serial_rfc2217.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The Debian header uses size_t without including its definition.
#include <libtelnet.h>
#include <stddef.h>

#include "platform/serial/tcp_connect.h"
#include "platform/time/clock_posix.h"

namespace ringstay {
namespace {

constexpr unsigned char kBinary = 0;
constexpr unsigned char kComPortOption = 44;

// Client-to-server commands; the server answers with the command plus 100.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kSetModemStateMask = 11;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerOffset = 100;
constexpr uint8_t kNotifyModemState = 7 + kServerOffset;

constexpr uint8_t kControlDtrOn = 8;
constexpr uint8_t kControlDtrOff = 9;
constexpr uint8_t kPurgeReceiveBuffer = 1;
constexpr uint8_t kModemStateCarrier = 0x80;
constexpr uint8_t kModemStateCarrierChanged = 0x08;

// Replies that a server which has stopped reading leaves piling up: past this the
// connection counts as lost rather than growing without end.
constexpr size_t kBacklogLimit = 64 * 1024;
// The port server's own UART holds a few bytes beyond what it has taken from the socket.
constexpr size_t kPortFifoBytes = 16;
// However much was sent, a hang-up waits no longer than this for it.
constexpr double kLongestWireWait = 10.0;
// More than a second of the fastest serial line.
constexpr int kSendBufferBytes = 32 * 1024;

const telnet_telopt_t kOptions[] = {
    {kBinary, TELNET_WILL, TELNET_DO},
    {kComPortOption, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

bool SubnegotiationOverflow(const telnet_event_t::error_t& warning) {
  // libtelnet 0.21 leaves the warning's error code unset (it must not even be read);
  // the routine that warned tells: the one that fills the subnegotiation buffer.
  return warning.func != nullptr && std::strcmp(warning.func, "_buffer_byte") == 0;
}

// A point in time as a descriptor, so waits can poll for it beside the socket.
class Deadline {
 public:
  explicit Deadline(int milliseconds) : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
    itimerspec when{};
    when.it_value.tv_sec = milliseconds / 1000;
    when.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L + 1;
    if (fd_ >= 0) ::timerfd_settime(fd_, 0, &when, nullptr);
  }
  ~Deadline() {
    if (fd_ >= 0) ::close(fd_);
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

  // Waits until `fd` shows `events` (true) or the deadline passes (false).
  bool Await(int fd, short events) {
    pollfd polls[2] = {{fd, events, 0}, {fd_, POLLIN, 0}};
    for (;;) {
      const int ready = ::poll(polls, fd_ >= 0 ? 2 : 1, fd_ >= 0 ? -1 : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (polls[1].revents & POLLIN) != 0) return false;
      return polls[0].revents != 0;
    }
  }

 private:
  int fd_;
};

struct Address {
  std::string host;
  std::string port;
};

bool ParseAddress(const std::string& name, Address& address) {
  static constexpr std::string_view kScheme = "rfc2217://";
  std::string rest = name.substr(kScheme.size());
  size_t colon;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
      return false;
    }
    address.host = rest.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    address.host = rest.substr(0, colon);
  }
  address.port = rest.substr(colon + 1);
  return !address.host.empty() && !address.port.empty();
}

// A connected non-blocking socket set up for a serial line, or -1 with `failure` set.
int ConnectLine(const Address& address, int timeoutMs, std::string& failure) {
  const int connected = ConnectTcp(address.host, address.port, timeoutMs, failure);
  if (connected < 0) return -1;
  // Each character of an echo or a modem command goes out at once.
  const int on = 1;
  ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // A serial line needs little in flight; a bounded send buffer keeps what a server
  // that stops reading can make pile up here bounded too.
  ::setsockopt(connected, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes);
  // Writable only once everything written has been sent, so that a wait for output
  // can poll for that instead of asking again and again.
  const int allSent = 1;
  ::setsockopt(connected, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &allSent, sizeof allSent);
  return connected;
}

}  // namespace

LineOpening Rfc2217Line::Connect(const std::string& name, Rfc2217Timing timing) {
  Address address;
  if (!ParseAddress(name, address)) return {nullptr, name + ": expected rfc2217://HOST:PORT"};
  std::string failure;
  const int fd = ConnectLine(address, timing.connectMs, failure);
  if (fd < 0) return {nullptr, name + ": " + failure};
  std::unique_ptr<Rfc2217Line> line(new Rfc2217Line(fd));
  if (line->telnet_ == nullptr) return {nullptr, name + ": " + std::strerror(ENOMEM)};
  line->Negotiate();
  line->AwaitFirstModemState(timing.firstModemStateMs);
  return {std::move(line), {}};
}

Rfc2217Line::Rfc2217Line(int fd)
    : fd_(fd), telnet_(telnet_init(kOptions, &Rfc2217Line::OnTelnetEvent, 0, this)) {}

Rfc2217Line::~Rfc2217Line() {
  Flush();
  if (telnet_ != nullptr) telnet_free(telnet_);
  ::close(fd_);
}

void Rfc2217Line::OnTelnetEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& line = *static_cast<Rfc2217Line*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      // Once the connection is lost, the rest of what arrived with it is not the caller's.
      if (line.connected_) line.received_.Add(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (!line.connected_) break;
      line.backlog_.Add(event->data.buffer, event->data.size);
      if (line.backlog_.size() > kBacklogLimit) line.Lose("the port server reads nothing");
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event->sub.telopt == kComPortOption) line.OnComPort(event->sub.buffer, event->sub.size);
      break;
    case TELNET_EV_WARNING:
      // A subnegotiation too long for libtelnet's buffer: it goes on to read the body as
      // data, which would reach the program as the caller's keys.
      if (SubnegotiationOverflow(event->error)) {
        line.Lose("the port server sent a Telnet subnegotiation too long to take");
      }
      break;
    case TELNET_EV_ERROR:
      line.Lose("the port server's Telnet stream cannot be read");
      break;
    default:
      break;
  }
}

void Rfc2217Line::OnComPort(const char* body, size_t size) {
  if (size < 1) return;
  const auto command = static_cast<uint8_t>(body[0]);
  if (command == kNotifyModemState && size >= 2) {
    carrier_ = (static_cast<uint8_t>(body[1]) & kModemStateCarrier) != 0;
    modemStateSeen_ = true;
  } else if (command == kSetBaudRate + kServerOffset && size >= 5) {
    uint32_t speed = 0;
    for (size_t i = 1; i < 5; ++i) speed = speed << 8 | static_cast<uint8_t>(body[i]);
    if (speed > 0 && speed <= 4000000) bitsPerSecond_ = static_cast<int>(speed);
  }
}

void Rfc2217Line::Negotiate() {
  telnet_negotiate(telnet_, TELNET_WILL, kBinary);
  telnet_negotiate(telnet_, TELNET_DO, kBinary);
  telnet_negotiate(telnet_, TELNET_WILL, kComPortOption);
  // A rate of 0 asks the server for the port's rate, which times the line until the
  // call-back sets its own.
  SendComPort(kSetBaudRate, {0, 0, 0, 0});
  // Many servers answer the mask with the present state. The carrier-changed bit is in
  // the mask too: a server that sends only states the mask lets through would otherwise
  // say nothing when carrier drops (the state is then 0x08 alone).
  SendComPort(kSetModemStateMask, {kModemStateCarrier | kModemStateCarrierChanged});
}

void Rfc2217Line::AwaitFirstModemState(int milliseconds) {
  Deadline deadline(milliseconds);
  while (connected_ && !modemStateSeen_) {
    if (!deadline.Await(fd_, Backlogged() ? POLLIN | POLLOUT : POLLIN)) break;
    Receive(4096);
    Flush();
  }
}

void Rfc2217Line::SendComPort(uint8_t command, std::initializer_list<uint8_t> value) {
  std::string body(1, static_cast<char>(command));
  for (uint8_t byte : value) body.push_back(static_cast<char>(byte));
  telnet_subnegotiation(telnet_, kComPortOption, body.data(), body.size());
  Flush();
}

size_t Rfc2217Line::Receive(size_t atMost) {
  if (!connected_) return 0;
  uint8_t chunk[4096];
  const LineRead got =
      ReadAvailable(fd_, std::span(chunk, std::min(atMost, sizeof chunk)), Descriptor::kSocket);
  if (got.closed) {
    Lose(got.error != 0 ? std::strerror(got.error) : "closed by the port server");
    return 0;
  }
  if (got.count > 0) telnet_recv(telnet_, reinterpret_cast<const char*>(chunk), got.count);
  return got.count;
}

void Rfc2217Line::Flush() {
  if (!connected_ || backlog_.empty()) return;
  const LineWrite written = backlog_.WriteTo(fd_);
  if (written.closed) {
    Lose(written.error != 0 ? std::strerror(written.error) : "closed by the port server");
  }
}

void Rfc2217Line::Lose(const std::string& why) {
  if (connected_) lost_ = why;
  connected_ = false;
  carrier_ = false;
  backlog_.clear();
}

LineRead Rfc2217Line::Read(std::span<uint8_t> into) {
  // Decoding never makes data longer, so what one recv of at most into.size() bytes
  // decodes to always fits.
  if (received_.empty()) Receive(into.size());
  const size_t count = received_.TakeInto(into);
  return {count, count == 0 && !connected_};
}

size_t Rfc2217Line::Write(std::span<const uint8_t> data) {
  Flush();
  if (!connected_) return data.size();  // the far end has gone: taken and dropped
  if (!backlog_.empty() || data.empty()) return 0;
  telnet_send(telnet_, reinterpret_cast<const char*>(data.data()), data.size());
  Flush();
  wireIdleAt_ =
      std::max(wireIdleAt_, MonotonicSeconds()) + SecondsOnTheWire(data.size(), bitsPerSecond_);
  return data.size();
}

size_t Rfc2217Line::Unsent() const {
  int unsent = 0;
  if (::ioctl(fd_, SIOCOUTQNSD, &unsent) != 0 || unsent < 0) return 0;
  return static_cast<size_t>(unsent);
}

size_t Rfc2217Line::QueuedBytes() { return connected_ ? backlog_.size() + Unsent() : 0; }

void Rfc2217Line::AwaitWire() {
  const double across = wireIdleAt_ + SecondsOnTheWire(kPortFifoBytes, bitsPerSecond_);
  const double seconds = std::min(across - MonotonicSeconds(), kLongestWireWait);
  if (seconds <= 0) return;
  Deadline deadline(static_cast<int>(seconds * 1000) + 1);
  // Whatever the socket has not taken yet still goes out meanwhile.
  while (connected_ && deadline.Await(Backlogged() || Unsent() > 0 ? fd_ : -1, POLLOUT)) Flush();
}

void Rfc2217Line::SetDtr(bool on) {
  if (!on) AwaitWire();
  SendComPort(kSetControl, {on ? kControlDtrOn : kControlDtrOff});
}

void Rfc2217Line::SetParameters(const LineParameters& parameters) {
  bitsPerSecond_ = parameters.bitsPerSecond;
  const auto speed = static_cast<uint32_t>(parameters.bitsPerSecond);
  SendComPort(kSetBaudRate, {static_cast<uint8_t>(speed >> 24), static_cast<uint8_t>(speed >> 16),
                             static_cast<uint8_t>(speed >> 8), static_cast<uint8_t>(speed)});
  SendComPort(kSetDataSize, {static_cast<uint8_t>(parameters.dataBits)});
  const uint8_t parity = parameters.parity == Parity::kOdd    ? 2
                         : parameters.parity == Parity::kEven ? 3
                                                              : 1;
  SendComPort(kSetParity, {parity});
  SendComPort(kSetStopSize, {static_cast<uint8_t>(parameters.stopBits == 2 ? 2 : 1)});
}

void Rfc2217Line::PurgeInput() {
  // What has already reached this end is thrown away here; the server purges the rest.
  for (int chunk = 0; chunk < 16 && Receive(4096) > 0; ++chunk) {
  }
  received_.clear();
  SendComPort(kPurgeData, {kPurgeReceiveBuffer});
}

}  // namespace ringstay
