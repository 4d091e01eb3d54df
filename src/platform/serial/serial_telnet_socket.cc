// A telnet caller on a socket the host handed over.
#include "platform/serial/serial_telnet_socket.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// The Debian header uses size_t without including its definition.
#include <libtelnet.h>
#include <stddef.h>

namespace ringstay {
namespace {

// What this end does and lets the caller do; every other option is refused.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// What one caller can leave unread before the connection counts as stalled.
constexpr size_t kBacklogLimit = 64 * 1024;

}  // namespace

LineOpening TelnetSocketLine::Adopt(int fd, const std::string& name) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return {nullptr, name + ": " + std::strerror(errno)};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {nullptr, name + ": " + std::strerror(errno)};
  if (!S_ISSOCK(status.st_mode)) return {nullptr, name + ": not a socket"};
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) {
    return {nullptr, name + ": not a stream socket"};
  }
  sockaddr_storage peer{};
  socklen_t peerSize = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
    return {nullptr, name + ": " + std::strerror(errno)};
  }
  std::unique_ptr<TelnetSocketLine> line(new TelnetSocketLine(fd, flags));
  if (line->telnet_ == nullptr) return {nullptr, name + ": " + std::strerror(ENOMEM)};
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // This process's own descriptor: a command the door runs does not get the caller.
  ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
  return {std::move(line), {}};
}

TelnetSocketLine::TelnetSocketLine(int fd, int flags)
    : fd_(fd), flags_(flags), telnet_(telnet_init(kOptions, &OnTelnetEvent, 0, this)) {}

TelnetSocketLine::~TelnetSocketLine() {
  Flush();
  if (telnet_ != nullptr) telnet_free(telnet_);
  // The descriptor's open file is the host's too: its flags go back, and only this
  // process's descriptor is closed, so that the connection stays the host's.
  ::fcntl(fd_, F_SETFL, flags_);
  ::close(fd_);
}

void TelnetSocketLine::OnTelnetEvent(telnet_t*, telnet_event_t* event, void* self) {
  auto& line = *static_cast<TelnetSocketLine*>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (line.connected_) line.TakeData(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      if (!line.connected_) break;
      line.backlog_.Add(event->data.buffer, event->data.size);
      if (line.backlog_.size() > kBacklogLimit) line.Lose();
      break;
    case TELNET_EV_ERROR:
      line.Lose();
      break;
    default:
      break;  // negotiation is answered by libtelnet from the table; the rest is not data
  }
}

void TelnetSocketLine::TakeData(const char* data, size_t size) {
  // A telnet client ends a line with CR LF or CR NUL, which the program takes as the CR
  // a modem caller's terminal sends.
  for (size_t i = 0; i < size; ++i) {
    const char ch = data[i];
    if (afterCr_ && (ch == '\n' || ch == '\0')) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = ch == '\r';
    received_.Add(ch);
  }
}

size_t TelnetSocketLine::Receive(size_t atMost) {
  if (!connected_) return 0;
  uint8_t chunk[4096];
  const LineRead got =
      ReadAvailable(fd_, std::span(chunk, std::min(atMost, sizeof chunk)), Descriptor::kSocket);
  if (got.closed) {
    Lose();
    return 0;
  }
  if (got.count > 0) telnet_recv(telnet_, reinterpret_cast<const char*>(chunk), got.count);
  // Answers to the caller's negotiation go out as they are made.
  Flush();
  return got.count;
}

void TelnetSocketLine::Flush() {
  if (!connected_ || backlog_.empty()) return;
  if (backlog_.WriteTo(fd_).closed) Lose();
}

void TelnetSocketLine::Lose() {
  connected_ = false;
  backlog_.clear();
}

LineRead TelnetSocketLine::Read(std::span<uint8_t> into) {
  // Decoding never makes data longer (a CR's NUL or LF is dropped, never added), so what
  // one recv of at most into.size() bytes decodes to always fits.
  if (received_.empty()) Receive(into.size());
  const size_t count = received_.TakeInto(into);
  return {count, count == 0 && !connected_};
}

size_t TelnetSocketLine::Write(std::span<const uint8_t> data) {
  Flush();
  if (!connected_) return data.size();  // the caller has gone: taken and dropped
  if (!backlog_.empty() || data.empty()) return 0;
  telnet_send(telnet_, reinterpret_cast<const char*>(data.data()), data.size());
  Flush();
  return data.size();
}

size_t TelnetSocketLine::QueuedBytes() {
  if (!connected_) return 0;
  int unsent = 0;
  if (::ioctl(fd_, SIOCOUTQNSD, &unsent) != 0 || unsent < 0) unsent = 0;
  return backlog_.size() + static_cast<size_t>(unsent);
}

void TelnetSocketLine::PurgeInput() {
  for (int chunk = 0; chunk < 16 && Receive(4096) > 0; ++chunk) {
  }
  received_.clear();
}

}  // namespace ringstay
