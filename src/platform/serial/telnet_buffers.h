// What a telnet line holds between the socket and the driver: the framed bytes the
// socket has not taken yet, and the decoded data the driver has not read yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/serial/line_io.h"

namespace ringstay {

class SendBacklog {
 public:
  void Add(const char* data, size_t size) { bytes_.append(data, size); }
  bool empty() const { return bytes_.empty(); }
  size_t size() const { return bytes_.size(); }
  void clear() { bytes_.clear(); }
  // Writes what the socket takes now and drops it from the front; `closed` once the far
  // end has gone.
  LineWrite WriteTo(int fd);

 private:
  std::string bytes_;
};

class DecodedInput {
 public:
  void Add(const char* data, size_t size) { bytes_.append(data, size); }
  void Add(char ch) { bytes_.push_back(ch); }
  bool empty() const { return at_ == bytes_.size(); }
  // Hands out what is waiting, in order, at most `into.size()` bytes.
  size_t TakeInto(std::span<uint8_t> into);
  void clear();

 private:
  std::string bytes_;  // not yet read from at_ on
  size_t at_ = 0;
};

}  // namespace ringstay
