// The bad-number search. Sixteen bytes are classified at a time (the compiler's vector
// types become SSE2 or NEON instructions); only the few places where a matching line
// could end are looked at closely.
#include "phone/bad_number_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace ringstay {

namespace {

typedef char Bytes16 __attribute__((vector_size(16)));
constexpr size_t kWidth = sizeof(Bytes16);

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

// The exact test at one position: an empty line starts there, or a line that is an
// ending of `number` has its last character there.
bool MatchAt(std::string_view lines, size_t q, std::string_view number) {
  const char ch = lines[q];
  if (IsLineEnd(ch)) {
    // A line starts at q after a LF, or after a CR that is not the first half of a CR LF.
    return q == 0 || lines[q - 1] == '\n' || (lines[q - 1] == '\r' && ch == '\r');
  }
  if (number.empty() || ch != number.back()) return false;
  if (q + 1 < lines.size() && !IsLineEnd(lines[q + 1])) return false;
  // Back from the line's last character along the number's: most lines differ within a
  // character or two.
  size_t remaining = number.size();
  for (size_t at = q;; --at) {
    if (remaining == 0 || lines[at] != number[remaining - 1]) return false;
    --remaining;
    if (at == 0 || IsLineEnd(lines[at - 1])) return true;  // the whole line matched
  }
}

Bytes16 Load(const char* bytes) {
  Bytes16 vector;
  std::memcpy(&vector, bytes, kWidth);
  return vector;
}

Bytes16 Splat(char ch) {
  Bytes16 vector{};
  return vector + ch;
}

// The byte offsets (0-7) of the flagged bytes of an eight-byte mask half, in the order
// of the text whatever the machine's byte order.
int FirstFlagged(uint64_t half) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(half) / 8;
  return std::countl_zero(half) / 8;
}

uint64_t WithoutByte(uint64_t half, int offset) {
  const int shift = std::endian::native == std::endian::little ? 8 * offset : 8 * (7 - offset);
  return half & ~(uint64_t{0xFF} << shift);
}

}  // namespace

bool AnyLineIsEndingOf(std::string_view lines, std::string_view number) {
  const size_t size = lines.size();
  const char* const data = lines.data();
  const Bytes16 cr = Splat('\r');
  const Bytes16 lf = Splat('\n');
  // Without a number only empty lines can match; a CR stands in for its last character.
  const Bytes16 last = Splat(number.empty() ? '\r' : number.back());

  // Each block needs the byte before it and the byte after it, so the first position
  // and the last few are tested one by one.
  size_t at = 1;
  if (size > 0 && MatchAt(lines, 0, number)) return true;
  for (; at + kWidth + 1 <= size; at += kWidth) {
    const Bytes16 here = Load(data + at);
    const Bytes16 before = Load(data + at - 1);
    const Bytes16 after = Load(data + at + 1);
    const Bytes16 lfHere = here == lf;
    const Bytes16 crBefore = before == cr;
    const Bytes16 endHere = (here == cr) | lfHere;
    // A possible last character of a matching line, or a possible empty line (two line
    // ends in a row that are not one CR LF).
    const Bytes16 candidates = ((here == last) & ((after == cr) | (after == lf))) |
                               (endHere & (crBefore | (before == lf)) & ~(crBefore & lfHere));
    uint64_t halves[2];
    std::memcpy(halves, &candidates, sizeof halves);
    if ((halves[0] | halves[1]) == 0) continue;
    for (size_t h = 0; h < 2; ++h) {
      for (uint64_t half = halves[h]; half != 0;) {
        const int offset = FirstFlagged(half);
        if (MatchAt(lines, at + 8 * h + static_cast<size_t>(offset), number)) return true;
        half = WithoutByte(half, offset);
      }
    }
  }
  for (; at < size; ++at) {
    if (MatchAt(lines, at, number)) return true;
  }
  return false;
}

}  // namespace ringstay
