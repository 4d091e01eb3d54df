// getrandom blocks only until the kernel's generator has been seeded, once after boot.
#include "platform/random/random_source_posix.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace ringstay {

std::string SystemRandomSource::Fill(uint8_t* bytes, size_t count) {
  size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::getrandom(bytes + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string("getrandom: ") + std::strerror(errno);
    filled += static_cast<size_t>(got);
  }
  return {};
}

}  // namespace ringstay
