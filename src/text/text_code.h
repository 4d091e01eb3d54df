// The code a caller is texted: six digits from the system's random source, each of the
// million codes as likely as any other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/random/random_source.h"

namespace ringstay {

inline constexpr int kCodeDigits = 6;

// The code a 32-bit word drawn from the source gives, or none for a word above the last
// whole million (4294000000 and up), which would make the low codes likelier: draw again.
std::optional<std::string> CodeOfWord(uint32_t word);
// A code drawn from `random`; empty, with `failure` set, when the source fails.
std::string DrawCode(RandomSource& random, std::string& failure);
// Whether `typed` is `code`, looking at every digit whatever the first wrong one.
bool SameCode(const std::string& typed, const std::string& code);

}  // namespace ringstay
