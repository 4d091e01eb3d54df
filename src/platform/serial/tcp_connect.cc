#include "platform/serial/tcp_connect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ringstay {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Whether a connect in progress on `fd` completed before `deadline`; `error` is why not.
bool ConnectedBy(int fd, Clock::time_point deadline, int& error) {
  pollfd poll{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&poll, 1, MillisecondsLeft(deadline));
  } while (ready < 0 && errno == EINTR);
  error = ETIMEDOUT;
  if (ready <= 0) return false;
  socklen_t size = sizeof error;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  return error == 0;
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, int timeoutMs,
               std::string& failure) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (lookup != 0) {
    failure = ::gai_strerror(lookup);
    return -1;
  }
  int error = ECONNREFUSED;
  int connected = -1;
  for (addrinfo* each = found; each != nullptr && connected < 0; each = each->ai_next) {
    const int fd = ::socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            each->ai_protocol);
    if (fd < 0) {
      error = errno;
      continue;
    }
    if (::connect(fd, each->ai_addr, each->ai_addrlen) == 0) {
      connected = fd;
      break;
    }
    error = errno;
    if (error == EINPROGRESS && ConnectedBy(fd, deadline, error)) {
      connected = fd;
      break;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  if (connected < 0) failure = std::strerror(error);
  return connected;
}

}  // namespace ringstay
