// Small in-place string routines over byte strings.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ringstay {

// Character classes of FindCharClass; a mask is a sum of them.
inline constexpr int kClassLetter = 1;
inline constexpr int kClassDigit = 2;
inline constexpr int kClassPunctuation = 4;
inline constexpr int kClassControl = 8;
inline constexpr int kClassHigh = 16;
inline constexpr int kClassBlank = 32;

void UpperCaseInPlace(std::string& s);  // a-z to A-Z, nothing else
void ReverseInPlace(std::string& s);
// Removes every occurrence of the first byte of `c` from the front part of `s`, moving
// the survivors forward; returns the number of bytes kept (the caller cuts `s`).
int RemoveChar(std::string& s, const std::string& c);
// 1-based position of the first byte whose class is in `mask`, 0 when none.
int FindCharClass(const std::string& s, int mask);

// Conveniences built on the above.
std::string UpperCased(std::string s);
std::string WithoutChar(std::string s, char c);  // RemoveChar and the cut

// `text` with each name of `values` ("{user}") replaced by its value, in one pass: a
// value is never searched for names again.
std::string WithPlaceholders(const std::string& text,
                             const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace ringstay
