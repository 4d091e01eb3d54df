// How far apart two words are, for suggesting the keyword a typo meant.
#pragma once

#include <string>

namespace ringstay {

// Levenshtein distance: insertions, deletions and substitutions, each counting one.
size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace ringstay
