// The bad-number search. Each 64 bytes are classified once into bit masks (CR, LF, the
// number's last digit, Ctrl-Z); the byte before each position comes from a shift of the
// masks, not from a second load. A line can match only where a line end follows the
// number's last digit, or follows another line end as an empty line, and only those
// places are compared with the number.
#include "phone/bad_number_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ringstay {

namespace {

constexpr size_t kChunk = 64;
constexpr char kCtrlZ = 26;

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

struct ChunkMasks {
  uint64_t cr = 0;
  uint64_t lf = 0;
  uint64_t last = 0;  // the number's last character
  uint64_t ctrlZ = 0;
};

// Bit i of each mask describes byte i of the 64 at `bytes`.
ChunkMasks MasksOf(const char* bytes, char last) {
  ChunkMasks m;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i digit = _mm_set1_epi8(last);
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  for (size_t i = 0; i < kChunk / 16; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    const auto mask = [&v](__m128i of) {
      return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, of))));
    };
    m.cr |= mask(cr) << (16 * i);
    m.lf |= mask(lf) << (16 * i);
    m.last |= mask(digit) << (16 * i);
    m.ctrlZ |= mask(ctrlZ) << (16 * i);
  }
#else
  for (size_t i = 0; i < kChunk; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (bytes[i] == '\r') m.cr |= bit;
    if (bytes[i] == '\n') m.lf |= bit;
    if (bytes[i] == last) m.last |= bit;
    if (bytes[i] == kCtrlZ) m.ctrlZ |= bit;
  }
#endif
  return m;
}

// Whether the line that ends just before `end` is an ending of `number`: back from its
// last character along the number's, which most lines leave within a character or two.
bool LineBeforeIsEnding(const char* text, size_t end, std::string_view number, size_t& length) {
  size_t remaining = number.size();
  size_t at = end;
  while (at > 0 && !IsLineEnd(text[at - 1])) {
    if (remaining == 0 || text[at - 1] != number[remaining - 1]) return false;
    --at;
    --remaining;
  }
  length = end - at;
  return true;
}

}  // namespace

LineSearch SearchLines(std::string_view text, std::string_view number, bool final) {
  LineSearch result;
  const char* const data = text.data();
  const size_t size = text.size();
  const bool anyDigit = !number.empty();
  const char last = anyDigit ? number.back() : '\r';
  // Bit 0 of these stands for the byte before the chunk; the text starts a line.
  uint64_t endBefore = 1;
  uint64_t crBefore = 0;
  uint64_t lastBefore = 0;
  for (size_t at = 0; at < size; at += kChunk) {
    const size_t valid = std::min(kChunk, size - at);
    ChunkMasks m;
    if (valid == kChunk) {
      m = MasksOf(data + at, last);
    } else {
      char tail[kChunk] = {};
      std::memcpy(tail, data + at, valid);
      m = MasksOf(tail, last);
      const uint64_t kept = (uint64_t{1} << valid) - 1;
      m.cr &= kept;
      m.lf &= kept;
      m.last &= kept;
      m.ctrlZ &= kept;
    }
    if (!anyDigit) m.last = 0;
    const uint64_t ends = m.cr | m.lf;
    const uint64_t endsBefore = (ends << 1) | endBefore;
    const uint64_t crsBefore = (m.cr << 1) | crBefore;
    const uint64_t lastsBefore = (m.last << 1) | lastBefore;
    // Where a line ends: at a CR, or at a LF that is not the second half of a CR LF.
    uint64_t terminators = m.cr | (m.lf & ~crsBefore);
    uint64_t stops = terminators;
    const uint64_t ctrlZ = m.ctrlZ & (~m.ctrlZ + 1);  // the first one
    if (ctrlZ != 0) {
      // The text ends there; a line that runs up to it is its last line.
      terminators &= ctrlZ - 1;
      stops = terminators | ctrlZ;
    }
    const uint64_t candidates = (stops & lastsBefore) | (terminators & endsBefore);
    for (uint64_t c = candidates; c != 0; c &= c - 1) {
      const int bit = std::countr_zero(c);
      size_t length = 0;
      if (LineBeforeIsEnding(data, at + static_cast<size_t>(bit), number, length)) {
        result.found = true;
        result.lineEnds += static_cast<uint64_t>(
            std::popcount(terminators & ((uint64_t{1} << bit) - 1)));
        result.line = result.lineEnds + 1;
        result.lineLength = length;
        return result;
      }
    }
    result.lineEnds += static_cast<uint64_t>(std::popcount(terminators));
    if (ctrlZ != 0) {
      result.textEnded = true;
      return result;
    }
    endBefore = ends >> 63;
    crBefore = m.cr >> 63;
    lastBefore = m.last >> 63;
  }
  // The last line without its line end.
  size_t length = 0;
  if (final && size > 0 && !IsLineEnd(data[size - 1]) && anyDigit && data[size - 1] == last &&
      LineBeforeIsEnding(data, size, number, length)) {
    result.found = true;
    result.line = result.lineEnds + 1;
    result.lineLength = length;
  }
  return result;
}

FileStatus SearchBadNumberFile(const BlockReader& file, FileBlock& block, std::string_view number,
                               LineSearch& result) {
  result = {};
  // The piece of a line carried into the next block: all of it, or, of a line too long to
  // match, enough to stay too long (a CR at the end may be half of a CR LF, so it goes
  // along too).
  const size_t longest = number.size() + 2;
  char* const area = block.Area(longest);
  uint64_t linesBefore = 0;
  size_t carried = 0;
  for (uint64_t offset = 0;; offset += block.size()) {
    size_t got = 0;
    const FileStatus read = file.ReadAt(offset, area, block.size(), got);
    if (!read.ok()) return read;
    const bool final = got < block.size();
    const char* const text = area - carried;
    const size_t size = carried + got;
    result = SearchLines(std::string_view(text, size), number, final);
    result.line += linesBefore;
    result.lineEnds += linesBefore;
    if (result.found || result.textEnded || final) return {};

    // The last line end, not counting a CR at the very end.
    const size_t searched = text[size - 1] == '\r' ? size - 1 : size;
    const size_t nearest = size > longest + 1 ? size - longest - 1 : 0;
    size_t start = size > longest ? size - longest : 0;
    for (size_t at = searched; at > nearest; --at) {
      if (IsLineEnd(text[at - 1])) {
        start = at;
        break;
      }
    }
    carried = size - start;
    std::memmove(area - carried, text + start, carried);
    // A carried CR is counted again with the next block.
    linesBefore = result.lineEnds - (carried > 0 && text[size - 1] == '\r' ? 1 : 0);
  }
}

}  // namespace ringstay
