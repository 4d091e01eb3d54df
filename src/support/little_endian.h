// 16- and 32-bit little-endian values in a byte buffer (a string or an array of bytes),
// field by field: the one encoder of every stored format. Reads past the end give 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ringstay {

template <typename Bytes>
uint8_t ByteAt(const Bytes& bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : uint8_t{0};
}

template <typename Bytes>
uint16_t WordAt(const Bytes& bytes, size_t at) {
  return static_cast<uint16_t>(ByteAt(bytes, at) | (ByteAt(bytes, at + 1) << 8));
}

template <typename Bytes>
uint32_t DwordAt(const Bytes& bytes, size_t at) {
  return static_cast<uint32_t>(WordAt(bytes, at)) |
         (static_cast<uint32_t>(WordAt(bytes, at + 2)) << 16);
}

// `at` and the byte after it must lie inside `bytes`.
template <typename Bytes>
void PutWord(Bytes& bytes, size_t at, uint16_t value) {
  using Byte = typename Bytes::value_type;
  bytes[at] = static_cast<Byte>(value & 0xFF);
  bytes[at + 1] = static_cast<Byte>(value >> 8);
}

template <typename Bytes>
void PutDword(Bytes& bytes, size_t at, uint32_t value) {
  PutWord(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  PutWord(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace ringstay
