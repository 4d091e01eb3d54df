#include "platform/serial/telnet_buffers.h"

#include <algorithm>

namespace ringstay {

LineWrite SendBacklog::WriteTo(int fd) {
  const LineWrite written =
      WriteAvailable(fd, std::span(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()),
                     Descriptor::kSocket);
  if (!written.closed) bytes_.erase(0, written.count);
  return written;
}

size_t DecodedInput::TakeInto(std::span<uint8_t> into) {
  const size_t count = std::min(into.size(), bytes_.size() - at_);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, into.begin());
  at_ += count;
  if (empty()) clear();
  return count;
}

void DecodedInput::clear() {
  bytes_.clear();
  at_ = 0;
}

}  // namespace ringstay
