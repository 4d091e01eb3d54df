// In-place string routines: they never allocate and never change a string's storage;
// removal reports the new length and leaves the cut to the caller.
#include "support/strings.h"

#include <cstdint>
#include <utility>

namespace ringstay {

namespace {

// Edits and searches byte strings by plain ASCII ranges, so the result does not depend on a
// locale. The in-place routines do the work, and the two by-value helpers apply them to their own
// copy. RemoveChar leaves stale bytes behind the survivors, and a caller has to cut the string at
// the returned length.
int ClassOf(uint8_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return kClassLetter;
  if (ch >= '0' && ch <= '9') return kClassDigit;
  if (ch == ' ') return kClassBlank;
  if (ch < 32 || ch == 127) return kClassControl;
  if (ch >= 128) return kClassHigh;
  return kClassPunctuation;
}

}  // namespace

void UpperCaseInPlace(std::string& s) {
  for (char& ch : s) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  }
}

void ReverseInPlace(std::string& s) {
  const size_t length = s.size();
  // Stopping at half the length keeps pairs from being swapped back; an odd middle byte stays put.
  for (size_t i = 0; i < length / 2; ++i) std::swap(s[i], s[length - 1 - i]);
}

int RemoveChar(std::string& s, const std::string& c) {
  if (c.empty()) return static_cast<int>(s.size());
  const char removed = c[0];
  size_t kept = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // kept is at most i, so no unread byte is overwritten: "a-b" without '-' becomes "abb" and
    // returns 2.
    if (s[i] != removed) s[kept++] = s[i];
  }
  return static_cast<int>(kept);
}

int FindCharClass(const std::string& s, int mask) {
  mask &= 0xFF;
  for (size_t i = 0; i < s.size(); ++i) {
    // The cast keeps bytes above 127 from turning negative where char is signed.
    if ((ClassOf(static_cast<uint8_t>(s[i])) & mask) != 0) return static_cast<int>(i + 1);
  }
  return 0;
}

std::string UpperCased(std::string s) {
  UpperCaseInPlace(s);
  return s;
}

std::string WithoutChar(std::string s, char c) {
  s.resize(static_cast<size_t>(RemoveChar(s, std::string(1, c))));
  return s;
}

std::string WithPlaceholders(const std::string& text,
                             const std::vector<std::pair<std::string, std::string>>& values) {
  std::string result;
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const auto& [name, value] : values) {
      if (!name.empty() && text.compare(at, name.size(), name) == 0) {
        result += value;
        at += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) result += text[at++];
  }
  return result;
}

}  // namespace ringstay
