// The bad-number search. A line can match only where a line end follows the number's last
// character with its second-last character or a line end before that, or where it is an
// empty line. Each 64 bytes are first tested in vector registers, the bytes before each
// position loaded again one to three places back instead of carried over from the chunk
// before; the test sees a CR LF line end at its LF (see "the test of whole chunks"). A
// chunk of CR LF lines where no line can match, nearly every chunk of a real list, costs
// that test and the count of its LFs, which is kept in a vector register too. Only the
// places the test leaves are compared with the number; the chunks where a CR or a LF
// stands alone or a Ctrl-Z is, and the text's first and last pieces, where the loads
// would leave the text, are classified into bit masks (CR, LF, the number's last two
// characters, Ctrl-Z) byte by byte.
#include "record/bad_number_scan.h"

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

// The number, its last character and the two before it. Where the number is shorter they
// are CR: no line holds one, so looking for it before a line end finds only line ends.
struct Target {
  explicit Target(std::string_view digits)
      : number(digits),
        last(digits.size() > 0 ? digits[digits.size() - 1] : '\r'),
        second(digits.size() > 1 ? digits[digits.size() - 2] : '\r'),
        third(digits.size() > 2 ? digits[digits.size() - 3] : '\r') {}
  std::string_view number;
  char last;
  char second;
  char third;
};

// The bits set in a mask: in software, without a library call, on processors that may
// lack the instruction; the instruction itself in the searches built for it.
struct SoftwareCount {
  static int Of(uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555;
    bits = (bits & 0x3333333333333333) + ((bits >> 2) & 0x3333333333333333);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<int>((bits * 0x0101010101010101) >> 56);
  }
};
struct HardwareCount {
  static inline __attribute__((always_inline)) int Of(uint64_t bits) {
    return __builtin_popcountll(bits);
  }
};

// --- a chunk byte by byte, as bit masks ----------------------------------------------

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
    m.ctrlZ = MaskOf(v, _mm_set1_epi8(kCtrlZ));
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
    m.ctrlZ = MaskOf(low, high, _mm256_set1_epi8(kCtrlZ));
    return m;
  }
};
#endif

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

// The two bytes before the chunk at `at` (0, or past the first chunk) as bits: bit 0 for
// the one just before it. The text starts a line, as if after a LF.
struct BytesBefore {
  BytesBefore(const char* data, size_t at, const Target& target) {
    if (at == 0) return;
    const auto bits = [&](auto holds) {
      return static_cast<uint64_t>(holds(data[at - 1])) |
             static_cast<uint64_t>(holds(data[at - 2])) << 1;
    };
    ends = bits(IsLineEnd);
    crs = bits([](char ch) { return ch == '\r'; });
    lasts = bits([&](char ch) { return ch == target.last; });
    seconds = bits([&](char ch) { return ch == target.second; });
  }
  uint64_t ends = 1;
  uint64_t crs = 0;
  uint64_t lasts = 0;
  uint64_t seconds = 0;
};

// Bit i tells of byte i - 1 (or i - 2) of the chunk, `before` of the bytes before it.
uint64_t OneBefore(uint64_t mask, uint64_t before) { return (mask << 1) | (before & 1); }
uint64_t TwoBefore(uint64_t mask, uint64_t before) {
  return (mask << 2) | ((before & 1) << 1) | ((before >> 1) & 1);
}

// Searches the chunk at `at` (at most 64 bytes, fewer at the end of the text) byte by byte;
// true when the search ends there, with a match or at a Ctrl-Z. Its line ends are added to
// `result`, up to the match or the Ctrl-Z.
template <typename Masks, typename Count>
inline __attribute__((always_inline)) bool SearchChunk(const char* data, size_t size, size_t at,
                                                       const Target& target,
                                                       LineSearch& result) {
  const size_t valid = std::min(kChunk, size - at);
  ChunkMasks m;
  if (valid == kChunk) {
    m = Masks::Of(data + at, target.last, target.second);
  } else {
    char tail[kChunk] = {};
    std::memcpy(tail, data + at, valid);
    m = Masks::Of(tail, target.last, target.second);
    const uint64_t kept = (uint64_t{1} << valid) - 1;
    m.cr &= kept;
    m.lf &= kept;
    m.last &= kept;
    m.second &= kept;
    m.ctrlZ &= kept;
  }
  const BytesBefore before(data, at, target);
  const uint64_t ends = m.cr | m.lf;
  const uint64_t endsBefore = OneBefore(ends, before.ends);
  const uint64_t endsTwoBefore = TwoBefore(ends, before.ends);
  const uint64_t crsBefore = OneBefore(m.cr, before.crs);
  const uint64_t lastsBefore = OneBefore(m.last, before.lasts);
  const uint64_t secondsTwoBefore = TwoBefore(m.second, before.seconds);
  // Where a line ends: at a CR, or at a LF that is not the second half of a CR LF.
  uint64_t terminators = m.cr | (m.lf & ~crsBefore);
  uint64_t stops = terminators;
  const uint64_t ctrlZ = m.ctrlZ & (~m.ctrlZ + 1);  // the first one
  if (ctrlZ != 0) {
    // The text ends there; a line that runs up to it is its last line.
    terminators &= ctrlZ - 1;
    stops = terminators | ctrlZ;
  }
  // A line that ends in the number's last character, and either is that character alone
  // or has the number's second-last one before it; or an empty line.
  const size_t digits = target.number.size();
  uint64_t endings = 0;
  if (digits == 1) endings = stops & lastsBefore;
  if (digits > 1) endings = stops & lastsBefore & (secondsTwoBefore | endsTwoBefore);
  const uint64_t candidates = endings | (terminators & endsBefore);
  for (uint64_t c = candidates; c != 0; c &= c - 1) {
    const int bit = std::countr_zero(c);
    size_t length = 0;
    if (LineBeforeIsEnding(data, at + static_cast<size_t>(bit), target.number, length)) {
      result.found = true;
      result.lineEnds += static_cast<uint64_t>(Count::Of(terminators & ((uint64_t{1} << bit) - 1)));
      result.line = result.lineEnds + 1;
      result.lineLength = length;
      return true;
    }
  }
  result.lineEnds += static_cast<uint64_t>(Count::Of(terminators));
  if (ctrlZ != 0) {
    result.textEnded = true;
    return true;
  }
  return false;
}

// --- the test of whole chunks --------------------------------------------------------
//
// The test looks at each pair of bytes and sees a line end at the LF of its CR LF. Where
// every CR has a LF after it and every LF a CR before it, the LFs count the line ends,
// and a line that may match has the number's last character (or the LF before an empty
// line) two bytes before a LF and the second-last character (or a line end) three before.
// So the test of the 64 bytes at `at` answers for the line ends at [at - 1, at + 63), one
// byte before the chunk: it passes the chunk when its pairs are even (a CR and a LF
// together, or neither), it holds no Ctrl-Z and no LF there may end a matching line, and
// counts its LFs. A chunk with an uneven pair or a Ctrl-Z is searched byte by byte; one
// where a line may match has only those lines compared.

// What the test saw in a chunk it did not pass: bit i of each mask for byte i.
struct ChunkLook {
  uint64_t places = 0;  // LFs after the CR that ends a line that may match
  uint64_t lfs = 0;
  bool uneven = false;  // a CR or a LF alone, or a Ctrl-Z
};

#if !defined(__SSE2__)
// No test: every chunk byte by byte, where there are no vector registers.
struct NoTest {
  static constexpr bool kExists = false;
};
#endif

#if defined(__SSE2__)
// The test in 16-byte vectors, which every x86-64 processor has. The LFs of the chunks it
// passes are counted in a tally, a vector whose bytes take the -1 of each LF's
// comparison; a byte takes four a chunk, so a tally serves 63 chunks.
class NarrowTest {
 public:
  static constexpr bool kExists = true;
  static constexpr size_t kChunksPerTally = 63;
  static constexpr bool kAlignsChunks = false;
  static constexpr bool kTestsPairs = false;
  struct Tally {
    __m128i bytes;
  };

  explicit NarrowTest(const Target& target)
      : last_(_mm_set1_epi8(target.last)), second_(_mm_set1_epi8(target.second)) {}
  static bool Takes(const Target&) { return true; }

  static void Clear(Tally& tally) { tally.bytes = _mm_setzero_si128(); }
  static uint64_t Lines(const Tally& tally) {
    const __m128i sums = _mm_sad_epu8(tally.bytes, _mm_setzero_si128());
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }

  // True when the test passes the 64 bytes at `p`; their LFs are then counted into
  // `tally`. The three bytes before `p` are read.
  inline __attribute__((always_inline)) bool Quiet(const char* p, Tally& tally) const {
    __m128i seen = _mm_setzero_si128();
    __m128i counted = tally.bytes;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      const Lanes l = Test(p + 16 * i);
      seen = _mm_or_si128(seen, _mm_or_si128(l.places, l.uneven));
      counted = _mm_sub_epi8(counted, l.lfs);
    }
    if (_mm_movemask_epi8(seen) != 0) return false;
    tally.bytes = counted;
    return true;
  }

  // The masks of a chunk that Quiet() did not pass; out of line, so that the common path
  // keeps nothing for it.
  __attribute__((noinline)) ChunkLook Look(const char* p) const {
    ChunkLook look;
    __m128i uneven = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      const Lanes l = Test(p + 16 * i);
      look.places |= Bits(l.places) << (16 * i);
      look.lfs |= Bits(l.lfs) << (16 * i);
      uneven = _mm_or_si128(uneven, l.uneven);
    }
    look.uneven = Bits(uneven) != 0;
    return look;
  }

 private:
  struct Lanes {
    __m128i places;
    __m128i lfs;
    __m128i uneven;
  };

  static uint64_t Bits(__m128i v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v)));
  }

  inline __attribute__((always_inline)) Lanes Test(const char* q) const {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
    const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 2));
    const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 3));
    const __m128i lfs = _mm_cmpeq_epi8(v0, lf);
    const __m128i uneven = _mm_or_si128(_mm_xor_si128(lfs, _mm_cmpeq_epi8(v1, cr)),
                                        _mm_cmpeq_epi8(v1, _mm_set1_epi8(kCtrlZ)));
    const __m128i lastOrLf = _mm_or_si128(_mm_cmpeq_epi8(v2, last_), _mm_cmpeq_epi8(v2, lf));
    const __m128i secondOrEnd =
        _mm_or_si128(_mm_cmpeq_epi8(v3, second_),
                     _mm_or_si128(_mm_cmpeq_epi8(v3, cr), _mm_cmpeq_epi8(v3, lf)));
    return {_mm_and_si128(lfs, _mm_and_si128(lastOrLf, secondOrEnd)), lfs, uneven};
  }

  __m128i last_;
  __m128i second_;
};
#endif

#if defined(__x86_64__)
// The test in 32-byte vectors. Whether a byte may be the number's last character or a LF,
// or its second-last or a line end, is one table lookup by its low four bits: a byte that
// shares them passes too, which only sends the line to be compared. Bytes from 0x80 on
// look up nothing, so the test does not take a number that holds one.
class WideTest {
 public:
  static constexpr bool kExists = true;
  static constexpr size_t kChunksPerTally = 127;  // a byte of the tally takes two a chunk
  static constexpr bool kAlignsChunks = false;
  static constexpr bool kTestsPairs = false;
  struct Tally {
    __m256i bytes;
  };

  __attribute__((target("avx2"))) explicit WideTest(const Target& target)
      : lastOrLf_(Table(target.last, '\n', '\n')),
        secondOrEnd_(Table(target.second, '\r', '\n')) {}
  static bool Takes(const Target& target) {
    return static_cast<unsigned char>(target.last) < 0x80 &&
           static_cast<unsigned char>(target.second) < 0x80;
  }

  __attribute__((target("avx2"))) static void Clear(Tally& tally) {
    tally.bytes = _mm256_setzero_si256();
  }
  __attribute__((target("avx2"))) static uint64_t Lines(const Tally& tally) {
    const __m256i sums = _mm256_sad_epu8(tally.bytes, _mm256_setzero_si256());
    const __m128i sum =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sum)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
  }

  __attribute__((target("avx2"))) bool Quiet(const char* p, Tally& tally) const {
    const Lanes a = Test(p), b = Test(p + 32);
    const __m256i seen =
        _mm256_or_si256(_mm256_or_si256(a.places, b.places), _mm256_or_si256(a.uneven, b.uneven));
    if (_mm256_movemask_epi8(seen) != 0) return false;  // on some processors quicker than a vptest
    tally.bytes = _mm256_sub_epi8(_mm256_sub_epi8(tally.bytes, a.lfs), b.lfs);
    return true;
  }

  __attribute__((target("avx2"), noinline)) ChunkLook Look(const char* p) const {
    const Lanes a = Test(p), b = Test(p + 32);
    ChunkLook look;
    look.places = Bits(a.places) | Bits(b.places) << 32;
    look.lfs = Bits(a.lfs) | Bits(b.lfs) << 32;
    look.uneven = (Bits(a.uneven) | Bits(b.uneven)) != 0;
    return look;
  }

 private:
  struct Lanes {
    __m256i places;
    __m256i lfs;
    __m256i uneven;
  };

  // All ones at the low four bits of each of the three.
  __attribute__((target("avx2"))) static __m256i Table(char a, char b, char c) {
    alignas(16) unsigned char table[16] = {};
    for (const char ch : {a, b, c}) table[static_cast<unsigned char>(ch) & 15] = 0xFF;
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }

  __attribute__((target("avx2"))) static uint64_t Bits(__m256i v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v)));
  }

  __attribute__((target("avx2"))) Lanes Test(const char* q) const {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
    const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 2));
    const __m256i v3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 3));
    const __m256i lfs = _mm256_cmpeq_epi8(v0, _mm256_set1_epi8('\n'));
    const __m256i uneven =
        _mm256_or_si256(_mm256_xor_si256(lfs, _mm256_cmpeq_epi8(v1, _mm256_set1_epi8('\r'))),
                        _mm256_cmpeq_epi8(v1, _mm256_set1_epi8(kCtrlZ)));
    const __m256i places =
        _mm256_and_si256(lfs, _mm256_and_si256(_mm256_shuffle_epi8(lastOrLf_, v2),
                                               _mm256_shuffle_epi8(secondOrEnd_, v3)));
    return {places, lfs, uneven};
  }

  __m256i lastOrLf_;
  __m256i secondOrEnd_;
};
#endif

#if defined(__x86_64__)
// The test in 64-byte vectors, on processors that compare them into mask registers: a
// chunk is one vector, and each comparison gives the chunk's 64 bits at once. At this
// width the test looks at three characters of each line, which sends ten times fewer
// lines of a list to be compared: a line may match when before the CR stands the
// number's last character, and before that a LF (a line of one character) or its
// second-last, and before that a line end or its third-last; or when a LF stands there
// (an empty line). Whether a byte may be one of those is a table lookup by its low four
// bits, which gives one bit for each of the three kinds of line (a byte that shares the
// bits passes too, and only sends the line to be compared). Bytes from 0x80 on look up
// nothing: the test does not take a number that holds one, and the table for the third
// character back names what may not stand there. (In 32-byte vectors the third lookup
// costs more than the lines it spares.) The LFs are counted by the bit-count instruction.
class WidestTest {
 public:
  static constexpr bool kExists = true;
  static constexpr size_t kChunksPerTally = size_t{1} << 24;  // a count, not bytes of a vector
  static constexpr bool kAlignsChunks = true;
  static constexpr bool kTestsPairs = true;
  struct Tally {
    uint64_t lines;
  };

  __attribute__((target("avx512f,avx512bw"))) explicit WidestTest(const Target& target)
      : last_(LastTable(target)), second_(SecondTable(target)), third_(ThirdTable(target)) {}
  static bool Takes(const Target& target) {
    for (const char ch : {target.last, target.second, target.third}) {
      if (static_cast<unsigned char>(ch) >= 0x80) return false;
    }
    return true;
  }

  static void Clear(Tally& tally) { tally.lines = 0; }
  static uint64_t Lines(const Tally& tally) { return tally.lines; }

  __attribute__((target("avx512f,avx512bw,popcnt"))) bool Quiet(const char* p,
                                                                Tally& tally) const {
    const Masks m = Test(p);
    if ((m.places | m.uneven) != 0) return false;
    tally.lines += static_cast<uint64_t>(__builtin_popcountll(m.lfs));
    return true;
  }

  __attribute__((target("avx512f,avx512bw,popcnt"))) bool QuietPair(const char* p,
                                                                    Tally& tally) const {
    const Masks a = Test(p), b = Test(p + kChunk);
    if ((a.places | a.uneven | b.places | b.uneven) != 0) return false;
    tally.lines += static_cast<uint64_t>(__builtin_popcountll(a.lfs)) +
                   static_cast<uint64_t>(__builtin_popcountll(b.lfs));
    return true;
  }

  __attribute__((target("avx512f,avx512bw"), noinline)) ChunkLook Look(const char* p) const {
    const Masks m = Test(p);
    return {m.places, m.lfs, m.uneven != 0};
  }

 private:
  struct Masks {
    __mmask64 places;
    __mmask64 lfs;
    __mmask64 uneven;
  };

  // The bits of the three kinds of line.
  static constexpr unsigned char kEmpty = 1, kOne = 2, kLonger = 4;

  static size_t Low(char ch) { return static_cast<unsigned char>(ch) & 15; }
  __attribute__((target("avx512f,avx512bw"))) static __m512i Broadcast(
      const unsigned char (&table)[16]) {
    alignas(64) unsigned char lanes[64];
    for (size_t lane = 0; lane < 64; lane += 16) std::memcpy(lanes + lane, table, 16);
    return _mm512_load_si512(lanes);
  }

  // Two bytes before the LF: the LF before an empty line, or the last character.
  __attribute__((target("avx512f,avx512bw"))) static __m512i LastTable(const Target& target) {
    unsigned char table[16] = {};
    table[Low('\n')] |= kEmpty;
    table[Low(target.last)] |= kOne | kLonger;
    return Broadcast(table);
  }
  // Three before: the CR before that LF, a line end, or the second-last character.
  __attribute__((target("avx512f,avx512bw"))) static __m512i SecondTable(const Target& target) {
    unsigned char table[16];
    std::memset(table, kEmpty, sizeof table);
    table[Low('\n')] |= kOne;
    table[Low('\r')] |= kOne;
    table[Low(target.second)] |= kLonger;
    return Broadcast(table);
  }
  // Four before, for the longer lines only: what may not stand there, anything but a line
  // end or the third-last character.
  __attribute__((target("avx512f,avx512bw"))) static __m512i ThirdTable(const Target& target) {
    unsigned char table[16];
    std::memset(table, kLonger, sizeof table);
    for (const char ch : {'\n', '\r', target.third}) table[Low(ch)] = 0;
    return Broadcast(table);
  }

  // The 64 bytes `back` before `q`.
  __attribute__((target("avx512f,avx512bw"))) static __m512i At(const char* q, int back) {
    return _mm512_loadu_si512(q - back);
  }

  // The masks of the chunk at `q`.
  __attribute__((target("avx512f,avx512bw"))) Masks Test(const char* q) const {
    const __m512i before = At(q, 1);
    const __mmask64 lfs = _mm512_cmpeq_epi8_mask(At(q, 0), _mm512_set1_epi8('\n'));
    const __mmask64 uneven = (lfs ^ _mm512_cmpeq_epi8_mask(before, _mm512_set1_epi8('\r'))) |
                             _mm512_cmpeq_epi8_mask(before, _mm512_set1_epi8(kCtrlZ));
    // The kinds of line that the last, second-last and not the third-last allow (0x40:
    // a AND b AND NOT c).
    const __m512i kinds = _mm512_ternarylogic_epi32(_mm512_shuffle_epi8(last_, At(q, 2)),
                                                    _mm512_shuffle_epi8(second_, At(q, 3)),
                                                    _mm512_shuffle_epi8(third_, At(q, 4)), 0x40);
    return {_mm512_mask_test_epi8_mask(lfs, kinds, kinds), lfs, uneven};
  }

  __m512i last_;
  __m512i second_;
  __m512i third_;
};
#endif

// --- the search ------------------------------------------------------------------------

// Whether the test of the chunk at `at` may answer for the byte before it: the two pairs
// of bytes that end before `at`, which its own pairs do not reach, are even.
bool EvenBefore(const char* data, size_t at) {
  const auto even = [&](size_t i) { return (data[i - 1] == '\r') == (data[i] == '\n'); };
  return even(at - 2) && even(at - 1);
}

// Runs the test over the chunks of `data` from `first` on (at least one), adding their
// line ends to `result`, and returns where the search byte by byte goes on: the
// byte after the last chunk's answer, or, when `result` is found or its text ended, where
// it ended.
template <typename Masks, typename Count, typename Test>
inline __attribute__((always_inline)) size_t TestChunks(const char* data, size_t size,
                                                       size_t first, const Target& target,
                                                       LineSearch& result) {
  const Test test(target);
  const size_t lastChunk = size - kChunk;
  size_t at = first;
  bool edgeUnchecked = true;  // the byte before `at` was searched byte by byte
  while (at <= lastChunk) {
    if (edgeUnchecked) {
      if (!EvenBefore(data, at)) {
        if (SearchChunk<Masks, Count>(data, size, at - 1, target, result)) return at;
        at += kChunk;
        continue;
      }
      edgeUnchecked = false;
    }
    const size_t stretch = std::min(lastChunk + 1, at + Test::kChunksPerTally * kChunk);
    typename Test::Tally tally;
    Test::Clear(tally);
    if constexpr (Test::kTestsPairs) {
      // Two chunks a branch; in a pair the test does not pass, the chunks go one at a time.
      while (at + kChunk < stretch && test.QuietPair(data + at, tally)) at += 2 * kChunk;
    }
    while (at < stretch && test.Quiet(data + at, tally)) at += kChunk;
    result.lineEnds += Test::Lines(tally);
    if (at >= stretch) continue;
    const ChunkLook look = test.Look(data + at);
    if (look.uneven) {
      if (SearchChunk<Masks, Count>(data, size, at - 1, target, result)) return at;
      edgeUnchecked = true;
    } else {
      for (uint64_t c = look.places; c != 0; c &= c - 1) {
        const int bit = std::countr_zero(c);
        size_t length = 0;
        // Bit i is the LF after the CR at at + i - 1.
        if (LineBeforeIsEnding(data, at + static_cast<size_t>(bit) - 1, target.number,
                               length)) {
          result.found = true;
          result.lineEnds +=
              static_cast<uint64_t>(Count::Of(look.lfs & ((uint64_t{1} << bit) - 1)));
          result.line = result.lineEnds + 1;
          result.lineLength = length;
          return at;
        }
      }
      result.lineEnds += static_cast<uint64_t>(Count::Of(look.lfs));
    }
    at += kChunk;
  }
  return at - 1;
}

template <typename Masks, typename Count, typename Test>
inline __attribute__((always_inline)) LineSearch Search(std::string_view text,
                                                        std::string_view number, bool final) {
  LineSearch result;
  const Target target(number);
  const char* const data = text.data();
  const size_t size = text.size();
  size_t at = 0;  // where the search byte by byte goes on
  if constexpr (Test::kExists) {
    // The test reads a few bytes before a chunk and answers for the one before it: what
    // comes before the first goes byte by byte, 63 bytes, or up to 126 for a test whose
    // chunks start on 64-byte edges of memory (where each 64-byte load takes one cache
    // line).
    size_t first = kChunk;
    if constexpr (Test::kAlignsChunks) {
      first += (0 - reinterpret_cast<uintptr_t>(data)) & (kChunk - 1);
    }
    if (size >= first + kChunk && Test::Takes(target)) {
      for (size_t piece = 0; piece < first - 1; piece += kChunk) {
        if (SearchChunk<Masks, Count>(data, first - 1, piece, target, result)) return result;
      }
      at = TestChunks<Masks, Count, Test>(data, size, first, target, result);
      if (result.found || result.textEnded) return result;
    }
  }
  for (; at < size; at += kChunk) {
    if (SearchChunk<Masks, Count>(data, size, at, target, result)) return result;
  }
  // The last line without its line end.
  size_t length = 0;
  if (final && size > 0 && !IsLineEnd(data[size - 1]) && !number.empty() &&
      data[size - 1] == target.last && LineBeforeIsEnding(data, size, number, length)) {
    result.found = true;
    result.line = result.lineEnds + 1;
    result.lineLength = length;
  }
  return result;
}

#if defined(__x86_64__)
LineSearch BaselineSearch(std::string_view text, std::string_view number, bool final) {
  return Search<NarrowMasks, SoftwareCount, NarrowTest>(text, number, final);
}
__attribute__((target("popcnt"))) LineSearch PopcountSearch(std::string_view text,
                                                            std::string_view number, bool final) {
  return Search<NarrowMasks, HardwareCount, NarrowTest>(text, number, final);
}
__attribute__((target("avx2,popcnt"))) LineSearch WideSearch(std::string_view text,
                                                             std::string_view number, bool final) {
  return Search<WideMasks, HardwareCount, WideTest>(text, number, final);
}
__attribute__((target("avx2,avx512f,avx512bw,popcnt"))) LineSearch WidestSearch(
    std::string_view text, std::string_view number, bool final) {
  return Search<WideMasks, HardwareCount, WidestTest>(text, number, final);
}
#elif defined(__SSE2__)
LineSearch BaselineSearch(std::string_view text, std::string_view number, bool final) {
  return Search<NarrowMasks, SoftwareCount, NarrowTest>(text, number, final);
}
#else
LineSearch BaselineSearch(std::string_view text, std::string_view number, bool final) {
  return Search<NarrowMasks, SoftwareCount, NoTest>(text, number, final);
}
#endif

LineScan FastestScan() {
  if (ProcessorRuns(LineScan::kWidest)) return LineScan::kWidest;
  if (ProcessorRuns(LineScan::kWide)) return LineScan::kWide;
  if (ProcessorRuns(LineScan::kPopcount)) return LineScan::kPopcount;
  return LineScan::kBaseline;
}

}  // namespace

bool ProcessorRuns(LineScan scan) {
#if defined(__x86_64__)
  switch (scan) {
    case LineScan::kBaseline:
      return true;
    case LineScan::kPopcount:
      return __builtin_cpu_supports("popcnt");
    case LineScan::kWide:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    case LineScan::kWidest:
      return ProcessorRuns(LineScan::kWide) && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
  }
  return false;
#else
  return scan == LineScan::kBaseline;
#endif
}

LineSearch SearchLines(std::string_view text, std::string_view number, bool final) {
  static const LineScan fastest = FastestScan();
  return SearchLinesBy(fastest, text, number, final);
}

LineSearch SearchLinesBy(LineScan scan, std::string_view text, std::string_view number,
                         bool final) {
#if defined(__x86_64__)
  // A scan the processor lacks would stop the program on its first instruction.
  if (scan == LineScan::kWidest && ProcessorRuns(scan)) return WidestSearch(text, number, final);
  if (scan == LineScan::kWide && ProcessorRuns(scan)) return WideSearch(text, number, final);
  if (scan == LineScan::kPopcount && ProcessorRuns(scan)) {
    return PopcountSearch(text, number, final);
  }
#else
  (void)scan;
#endif
  return BaselineSearch(text, number, final);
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
