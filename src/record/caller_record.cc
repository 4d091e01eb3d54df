// Field access over the raw caller record.
#include "record/caller_record.h"

#include <algorithm>

namespace ringstay {

std::string CallerRecord::Text(CountedText field) const {
  const size_t length = std::min<size_t>(bytes[field.offset], field.width);
  const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(field.offset + 1);
  return std::string(start, start + static_cast<std::ptrdiff_t>(length));
}

void CallerRecord::SetText(CountedText field, const std::string& text) {
  const size_t kept = std::min(text.size(), field.width);
  bytes[field.offset] = static_cast<uint8_t>(kept);
  for (size_t i = 0; i < field.width; ++i) {
    bytes[field.offset + 1 + i] = i < kept ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
  }
}

int16_t CallerRecord::Word(size_t offset) const {
  return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void CallerRecord::SetWord(size_t offset, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(bits & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace ringstay
