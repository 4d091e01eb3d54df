#include "text/text_code.h"

#include <array>
#include <cstdio>

namespace ringstay {

namespace {

constexpr uint32_t kCodes = 1000000;
constexpr uint32_t kWholeMillions = (UINT32_MAX / kCodes) * kCodes;  // 4294000000

}  // namespace

std::optional<std::string> CodeOfWord(uint32_t word) {
  if (word >= kWholeMillions) return std::nullopt;
  char text[kCodeDigits + 1];
  std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(word % kCodes));
  return std::string(text);
}

std::string DrawCode(RandomSource& random, std::string& failure) {
  for (;;) {
    std::array<uint8_t, 4> bytes{};
    failure = random.Fill(bytes.data(), bytes.size());
    if (!failure.empty()) return {};
    const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
    if (const std::optional<std::string> code = CodeOfWord(word)) return *code;
  }
}

bool SameCode(const std::string& typed, const std::string& code) {
  if (typed.size() != code.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    difference |= static_cast<unsigned char>(typed[i] ^ code[i]);
  }
  return difference == 0;
}

}  // namespace ringstay
