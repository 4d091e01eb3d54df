// The bad-number search. Each 64 bytes are classified once into bit masks (CR, LF, the
// number's last two digits, Ctrl-Z); the bytes before each position come from shifts of
// the masks, not from more loads. A line can match only where a line end follows the
// number's last digits, or follows another line end as an empty line, and only those
// places are compared with the number.
#include "phone/bad_number_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ringstay {

namespace {

constexpr size_t kChunk = 64;
constexpr char kCtrlZ = 26;

bool IsLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

struct ChunkMasks {
  uint64_t cr = 0;
  uint64_t lf = 0;
  uint64_t last = 0;    // the number's last character
  uint64_t second = 0;  // the one before it
  uint64_t ctrlZ = 0;
};

#if defined(__SSE2__)
// Bit i: byte i of the four vectors equals `of`.
inline __attribute__((always_inline)) uint64_t MaskOf(const __m128i v[4], __m128i of) {
  const auto half = [&](int i) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], of))));
  };
  return half(0) | half(1) << 16 | half(2) << 32 | half(3) << 48;
}
#endif

// Bit i of each mask describes byte i of the 64 at `bytes`.
struct NarrowMasks {
static inline __attribute__((always_inline)) ChunkMasks Of(const char* bytes, char last,
                                                           char second) {
  ChunkMasks m;
#if defined(__SSE2__)
  const __m128i v[4] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 32)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 48))};
  m.cr = MaskOf(v, _mm_set1_epi8('\r'));
  m.lf = MaskOf(v, _mm_set1_epi8('\n'));
  m.last = MaskOf(v, _mm_set1_epi8(last));
  m.second = MaskOf(v, _mm_set1_epi8(second));
  const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
  const __m128i anyCtrlZ =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v[0], ctrlZ), _mm_cmpeq_epi8(v[1], ctrlZ)),
                   _mm_or_si128(_mm_cmpeq_epi8(v[2], ctrlZ), _mm_cmpeq_epi8(v[3], ctrlZ)));
  // A Ctrl-Z is rare: its exact place is worked out only when there is one.
  if (_mm_movemask_epi8(anyCtrlZ) != 0) m.ctrlZ = MaskOf(v, ctrlZ);
#else
  for (size_t i = 0; i < kChunk; ++i) {
    const uint64_t bit = uint64_t{1} << i;
    if (bytes[i] == '\r') m.cr |= bit;
    if (bytes[i] == '\n') m.lf |= bit;
    if (bytes[i] == last) m.last |= bit;
    if (bytes[i] == second) m.second |= bit;
    if (bytes[i] == kCtrlZ) m.ctrlZ |= bit;
  }
#endif
  return m;
}
};

#if defined(__x86_64__)
// The same in two 32-byte vectors, on processors that have them.
struct WideMasks {
  __attribute__((target("avx2"))) static inline uint64_t MaskOf(__m256i low, __m256i high,
                                                                __m256i of) {
    return static_cast<uint64_t>(
               static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, of)))) |
           static_cast<uint64_t>(
               static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, of))))
               << 32;
  }
  __attribute__((target("avx2"))) static inline ChunkMasks Of(const char* bytes, char last,
                                                              char second) {
    ChunkMasks m;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    m.cr = MaskOf(low, high, _mm256_set1_epi8('\r'));
    m.lf = MaskOf(low, high, _mm256_set1_epi8('\n'));
    m.last = MaskOf(low, high, _mm256_set1_epi8(last));
    m.second = MaskOf(low, high, _mm256_set1_epi8(second));
    const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
    if (!_mm256_testz_si256(_mm256_or_si256(_mm256_cmpeq_epi8(low, ctrlZ),
                                            _mm256_cmpeq_epi8(high, ctrlZ)),
                            _mm256_set1_epi8(-1))) {
      m.ctrlZ = MaskOf(low, high, ctrlZ);
    }
    return m;
  }
};
#endif

// Bit i tells of byte i - 1 (or i - 2) of the chunk; `before` holds the bytes before
// it, bit 0 the last one.
uint64_t OneBefore(uint64_t mask, uint64_t before) { return (mask << 1) | (before & 1); }
uint64_t TwoBefore(uint64_t mask, uint64_t before) {
  return (mask << 2) | ((before & 1) << 1) | ((before >> 1) & 1);
}
// The last two bytes of a chunk as the next one's `before`.
uint64_t LastTwo(uint64_t mask) { return (mask >> 63) | (((mask >> 62) & 1) << 1); }

// The bits set in `bits`, without a library call where the processor has no instruction
// for it.
int BitsSet(uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555;
  bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((bits * 0x0101010101010101) >> 56);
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

// The search, over the masks that `Masks` makes.
template <typename Masks>
__attribute__((always_inline)) inline LineSearch Search(std::string_view text,
                                                        std::string_view number, bool final) {
  LineSearch result;
  const char* const data = text.data();
  const size_t size = text.size();
  const size_t digits = number.size();
  const char last = digits > 0 ? number[digits - 1] : '\r';
  const char second = digits > 1 ? number[digits - 2] : '\r';
  // The bytes before the chunk: bit 0 for the one just before it, bit 1 for the one
  // before that. The text starts a line, as if after a LF.
  uint64_t endBefore = 1;
  uint64_t crBefore = 0;
  uint64_t lastBefore = 0;
  uint64_t secondBefore = 0;
  for (size_t at = 0; at < size; at += kChunk) {
    const size_t valid = std::min(kChunk, size - at);
    ChunkMasks m;
    if (valid == kChunk) {
      m = Masks::Of(data + at, last, second);
    } else {
      char tail[kChunk] = {};
      std::memcpy(tail, data + at, valid);
      m = Masks::Of(tail, last, second);
      const uint64_t kept = (uint64_t{1} << valid) - 1;
      m.cr &= kept;
      m.lf &= kept;
      m.last &= kept;
      m.second &= kept;
      m.ctrlZ &= kept;
    }
    const uint64_t ends = m.cr | m.lf;
    const uint64_t endsBefore = OneBefore(ends, endBefore);
    const uint64_t endsTwoBefore = TwoBefore(ends, endBefore);
    const uint64_t crsBefore = OneBefore(m.cr, crBefore);
    const uint64_t lastsBefore = OneBefore(m.last, lastBefore);
    const uint64_t secondsTwoBefore = TwoBefore(m.second, secondBefore);
    // Where a line ends: at a CR, or at a LF that is not the second half of a CR LF.
    uint64_t terminators = m.cr | (m.lf & ~crsBefore);
    uint64_t stops = terminators;
    const uint64_t ctrlZ = m.ctrlZ & (~m.ctrlZ + 1);  // the first one
    if (ctrlZ != 0) {
      // The text ends there; a line that runs up to it is its last line.
      terminators &= ctrlZ - 1;
      stops = terminators | ctrlZ;
    }
    // A line that ends in the number's last digit, and either is that digit alone or has
    // the number's second-last digit before it; or an empty line.
    uint64_t endings = 0;
    if (digits == 1) endings = stops & lastsBefore;
    if (digits > 1) endings = stops & lastsBefore & (secondsTwoBefore | endsTwoBefore);
    const uint64_t candidates = endings | (terminators & endsBefore);
    for (uint64_t c = candidates; c != 0; c &= c - 1) {
      const int bit = std::countr_zero(c);
      size_t length = 0;
      if (LineBeforeIsEnding(data, at + static_cast<size_t>(bit), number, length)) {
        result.found = true;
        result.lineEnds +=
            static_cast<uint64_t>(BitsSet(terminators & ((uint64_t{1} << bit) - 1)));
        result.line = result.lineEnds + 1;
        result.lineLength = length;
        return result;
      }
    }
    result.lineEnds += static_cast<uint64_t>(BitsSet(terminators));
    if (ctrlZ != 0) {
      result.textEnded = true;
      return result;
    }
    endBefore = LastTwo(ends);
    crBefore = LastTwo(m.cr);
    lastBefore = LastTwo(m.last);
    secondBefore = LastTwo(m.second);
  }
  // The last line without its line end.
  size_t length = 0;
  if (final && size > 0 && !IsLineEnd(data[size - 1]) && digits > 0 && data[size - 1] == last &&
      LineBeforeIsEnding(data, size, number, length)) {
    result.found = true;
    result.line = result.lineEnds + 1;
    result.lineLength = length;
  }
  return result;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) LineSearch WideSearch(std::string_view text,
                                                      std::string_view number, bool final) {
  return Search<WideMasks>(text, number, final);
}
#endif

}  // namespace

LineSearch SearchLines(std::string_view text, std::string_view number, bool final) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return WideSearch(text, number, final);
#endif
  return SearchLinesNarrow(text, number, final);
}

LineSearch SearchLinesNarrow(std::string_view text, std::string_view number, bool final) {
  return Search<NarrowMasks>(text, number, final);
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
