// Non-blocking reads and writes with EINTR and partial writes handled once.
#include "platform/serial/line_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ringstay {
namespace {

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

LineRead ReadAvailable(int fd, std::span<uint8_t> into, Descriptor kind) {
  if (into.empty()) return {};
  for (;;) {
    const ssize_t got = kind == Descriptor::kSocket ? ::recv(fd, into.data(), into.size(), 0)
                                                    : ::read(fd, into.data(), into.size());
    if (got > 0) return {static_cast<size_t>(got), false};
    if (got == 0) return {0, true};
    if (errno == EINTR) continue;
    if (WouldBlock(errno)) return {};
    return {0, true, errno};  // EIO after a hang-up, ECONNRESET, ...
  }
}

LineWrite WriteAvailable(int fd, std::span<const uint8_t> data, Descriptor kind) {
  LineWrite result;
  while (result.count < data.size()) {
    const uint8_t* from = data.data() + result.count;
    const size_t left = data.size() - result.count;
    const ssize_t put = kind == Descriptor::kSocket ? ::send(fd, from, left, MSG_NOSIGNAL)
                                                    : ::write(fd, from, left);
    if (put > 0) {
      result.count += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && WouldBlock(errno)) break;
    result.closed = true;
    result.error = put < 0 ? errno : 0;
    break;
  }
  return result;
}

}  // namespace ringstay
