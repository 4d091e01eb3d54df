// Non-blocking reads and writes on a line descriptor: the one place that deals with EINTR,
// partial writes and the error numbers that mean the line has gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ringstay {

struct LineRead {
  size_t count = 0;     // bytes stored
  bool closed = false;  // end of file or a fatal error: nothing more will arrive
  int error = 0;        // the error number of a fatal error; 0 at an end of file
};

struct LineWrite {
  size_t count = 0;     // bytes the descriptor took
  bool closed = false;  // the other end has gone: nothing written will arrive
  int error = 0;        // why
};

enum class Descriptor { kFile, kSocket };

// Reads what is waiting, at most `into.size()` bytes, without waiting.
LineRead ReadAvailable(int fd, std::span<uint8_t> into, Descriptor kind);

// Writes as much of `data` as the descriptor takes now, continuing after partial writes
// until it would block. Sockets never raise SIGPIPE.
LineWrite WriteAvailable(int fd, std::span<const uint8_t> data, Descriptor kind);

}  // namespace ringstay
