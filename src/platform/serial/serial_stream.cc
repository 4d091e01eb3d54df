// The plain byte stream line.
#include "platform/serial/serial_stream.h"

#include <unistd.h>

namespace ringstay {

StreamLine::~StreamLine() { ::close(fd_); }

LineRead StreamLine::Read(std::span<uint8_t> into) {
  return ReadAvailable(fd_, into, Descriptor::kFile);
}

size_t StreamLine::Write(std::span<const uint8_t> data) {
  if (outputGone_) return data.size();
  const LineWrite written = WriteAvailable(fd_, data, Descriptor::kFile);
  if (written.closed) {
    // Holding on to output nobody can receive would leave the driver full for ever.
    outputGone_ = true;
    return data.size();
  }
  return written.count;
}

}  // namespace ringstay
