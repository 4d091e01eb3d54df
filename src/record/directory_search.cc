// The directory's duplicate rules, with a quick refusal that lets a search of a million
// records cost little more than reading the file: the phone fields are tested in vector
// registers, two records to a 32-byte vector where the processor has them, and only the
// fields that may end in the chosen number's last two digits are compared with it.
#include "record/directory_search.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/files/random_file.h"
#include "record/directory_entry.h"

namespace ringstay {

namespace {

constexpr size_t kLocalDigits = 7;

std::string_view LastSeven(std::string_view number) {
  return number.size() <= kLocalDigits ? number : number.substr(number.size() - kLocalDigits);
}

bool IsCleanedAway(char ch) { return ch == '-' || ch == '(' || ch == ')'; }
bool IsSkipped(char ch) { return ch == ' ' || IsCleanedAway(ch); }

// The stored phone as the comparison sees it: its blanks off both ends, then the
// characters that cleaning takes away. `out` has room for all of `stored`.
std::string_view ComparableStoredPhone(std::string_view stored, char* out) {
  size_t first = 0;
  size_t end = stored.size();
  while (first < end && stored[first] == ' ') ++first;
  while (end > first && stored[end - 1] == ' ') --end;
  size_t kept = 0;
  for (size_t i = first; i < end; ++i) {
    if (!IsCleanedAway(stored[i])) out[kept++] = stored[i];
  }
  return std::string_view(out, kept);
}

// The chosen number, and what every stored phone is compared with.
class DuplicateTest {
 public:
  explicit DuplicateTest(std::string_view chosen)
      : chosen_(chosen), lastSeven_(LastSeven(chosen)) {}

  // A quick refusal: each rule makes the stored number end in the chosen number's last
  // character. Any other last character of the field (a blank inside the number) is
  // passed on to the full comparison.
  bool MayHold(std::string_view stored) const {
    if (chosen_.empty() || chosen_.back() == ' ') return true;
    for (size_t i = stored.size(); i > 0; --i) {
      const char ch = stored[i - 1];
      if (ch != ' ' && !IsCleanedAway(ch)) return ch == chosen_.back();
    }
    return false;  // nothing left of the field: empty, which a number never equals
  }

  // Whether the vector test may stand in for MayHold: it looks for the last two
  // characters of the ending, and the last must be one that the comparison keeps.
  bool Filterable() const { return chosen_.size() >= 2 && !IsSkipped(chosen_.back()); }
  char Last() const { return chosen_.back(); }
  char SecondLast() const { return chosen_[chosen_.size() - 2]; }

  bool Holds(std::string_view stored, char* scratch) const {
    // Every rule makes the stored number end in the chosen number's last seven
    // characters. Back from the field's last byte that is not a blank, leaving out what
    // cleaning takes away, come the stored number's characters from its last: most
    // fields differ from the ending within a few.
    size_t at = stored.size();
    while (at > 0 && stored[at - 1] == ' ') --at;
    for (size_t i = lastSeven_.size(); i > 0;) {
      if (at == 0) return false;
      const char ch = stored[--at];
      if (!IsCleanedAway(ch) && ch != lastSeven_[--i]) return false;
    }
    const std::string_view d = ComparableStoredPhone(stored, scratch);
    return d == chosen_ || LastSeven(d) == chosen_ || lastSeven_ == d;
  }
  bool FieldHolds(const char* record, char* scratch) const {
    return Holds(std::string_view(record, kDirectoryPhoneWidth), scratch);
  }

 private:
  std::string_view chosen_;
  std::string_view lastSeven_;
};

bool PlainSearch(const char* data, size_t count, const DuplicateTest& test) {
  char scratch[kDirectoryPhoneWidth];
  for (size_t i = 0; i < count; ++i) {
    const std::string_view phone(data + i * kDirectoryEntrySize, kDirectoryPhoneWidth);
    if (test.MayHold(phone) && test.Holds(phone, scratch)) return true;
  }
  return false;
}

#if defined(__SSE2__)
// The quick refusal in vector registers. Every rule makes the stored number end in the
// chosen number's last seven characters (all of a shorter one), so in its last two. A
// field with no character that cleaning takes away holds the stored number between its
// blanks: it ends at the field's last byte that is not a blank, with the one before it
// second-last. So a field is passed on only where one of its bytes is the last digit,
// the byte before it the second-last and the byte after it a blank or past the field;
// or where a character that cleaning takes away is anywhere in it. A field is the first
// 12 of the 16 bytes loaded at its record's start; the bytes moved in at either end by a
// shift are those of no field.
class NarrowFilter {
 public:
  explicit NarrowFilter(const DuplicateTest& test)
      : last_(_mm_set1_epi8(test.Last())), second_(_mm_set1_epi8(test.SecondLast())) {}

  // A mask of the field's bytes: 0 when the field cannot hold the chosen number.
  inline __attribute__((always_inline)) uint32_t MayHold(const char* field) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const __m128i ending =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(v, last_),
                                    _mm_cmpeq_epi8(_mm_slli_si128(v, 1), second_)),
                      _mm_or_si128(_mm_cmpeq_epi8(_mm_srli_si128(v, 1), _mm_set1_epi8(' ')),
                                   FieldEnd()));
    // '(' and ')' differ only in their lowest bit.
    const __m128i cleaned =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')),
                     _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8(')')));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(ending, cleaned))) & kField;
  }

 private:
  static constexpr uint32_t kField = (1u << kDirectoryPhoneWidth) - 1;
  // Byte 11, the field's last: what follows it is no longer the field.
  static __m128i FieldEnd() { return _mm_set_epi32(0, static_cast<int>(0xFF000000u), 0, 0); }

  __m128i last_;
  __m128i second_;
};

bool NarrowSearch(const char* data, size_t count, const DuplicateTest& test) {
  if (!test.Filterable()) return PlainSearch(data, count, test);
  const NarrowFilter filter(test);
  char scratch[kDirectoryPhoneWidth];
  for (size_t i = 0; i < count; ++i) {
    const char* const record = data + i * kDirectoryEntrySize;
    if (filter.MayHold(record) != 0 && test.FieldHolds(record, scratch)) return true;
  }
  return false;
}
#else
bool NarrowSearch(const char* data, size_t count, const DuplicateTest& test) {
  return PlainSearch(data, count, test);
}
#endif

#if defined(__x86_64__)
// The same test on two records at once, one in each half of a 32-byte vector (shifts and
// lookups keep to their half), with table lookups in place of some steps: the byte after
// each comes by a lookup that gives 0 after the field's last byte, and is compared with a
// blank, or there with 0; the characters that cleaning takes away are found with one
// lookup, the low four bits of a byte picking the one of them it may be.
class WideFilter {
 public:
  __attribute__((target("avx2"))) explicit WideFilter(const DuplicateTest& test)
      : last_(_mm256_set1_epi8(test.Last())), second_(_mm256_set1_epi8(test.SecondLast())) {
    alignas(16) char table[16];
    std::memset(table, 0x80, sizeof table);  // no byte under 0x80 equals it; above, the lookup gives 0
    for (const char ch : {'-', '(', ')'}) table[static_cast<size_t>(ch & 15)] = ch;
    cleaned_ = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
    alignas(16) char next[16];
    alignas(16) char blanks[16];
    for (size_t i = 0; i < 16; ++i) {
      next[i] = static_cast<char>(i + 1 < kDirectoryPhoneWidth ? i + 1 : 0x80);
      blanks[i] = i + 1 < kDirectoryPhoneWidth ? ' ' : 0;
    }
    next_ = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(next)));
    blanks_ = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(blanks)));
  }

  // Bits 0-11 for the field at `first`, bits 16-27 for the one at `first` + 60: none set
  // when neither can hold the chosen number.
  __attribute__((target("avx2"))) uint32_t MayHold(const char* first) const {
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + kDirectoryEntrySize)), 1);
    const __m256i ending = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(v, last_),
                         _mm256_cmpeq_epi8(_mm256_bslli_epi128(v, 1), second_)),
        _mm256_cmpeq_epi8(_mm256_shuffle_epi8(v, next_), blanks_));
    const __m256i cleaned = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(cleaned_, v), v);
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(ending, cleaned))) &
           kFields;
  }

 private:
  static constexpr uint32_t kFields = 0x0FFF0FFF;

  __m256i last_;
  __m256i second_;
  __m256i cleaned_;
  __m256i next_;
  __m256i blanks_;
};

__attribute__((target("avx2"))) bool WideSearch(const char* data, size_t count,
                                                const DuplicateTest& test) {
  if (!test.Filterable()) return PlainSearch(data, count, test);
  const WideFilter filter(test);
  char scratch[kDirectoryPhoneWidth];
  const char* record = data;
  // The fields of a pair that the filter passes on, compared in turn.
  const auto pairHolds = [&](const char* first, uint32_t may) {
    return ((may & 0xFFFF) != 0 && test.FieldHolds(first, scratch)) ||
           ((may >> 16) != 0 && test.FieldHolds(first + kDirectoryEntrySize, scratch));
  };
  // Four records a pass, as two pairs.
  for (const char* const end = data + count / 4 * 4 * kDirectoryEntrySize; record < end;
       record += 4 * kDirectoryEntrySize) {
    const uint32_t first = filter.MayHold(record);
    const uint32_t second = filter.MayHold(record + 2 * kDirectoryEntrySize);
    if ((first | second) == 0) continue;
    if (pairHolds(record, first) || pairHolds(record + 2 * kDirectoryEntrySize, second)) {
      return true;
    }
  }
  const char* const last = data + count * kDirectoryEntrySize;
  if (last - record >= static_cast<std::ptrdiff_t>(2 * kDirectoryEntrySize)) {
    if (pairHolds(record, filter.MayHold(record))) return true;
    record += 2 * kDirectoryEntrySize;
  }
  return record < last && NarrowFilter(test).MayHold(record) != 0 &&
         test.FieldHolds(record, scratch);
}
#endif

RecordScan FastestScan() {
  return ProcessorRuns(RecordScan::kWide) ? RecordScan::kWide : RecordScan::kBaseline;
}

}  // namespace

bool IsDirectoryDuplicate(std::string_view storedPhone, std::string_view chosen) {
  std::string scratch(storedPhone.size(), ' ');
  const DuplicateTest test(chosen);
  return test.MayHold(storedPhone) && test.Holds(storedPhone, scratch.data());
}

bool ProcessorRuns(RecordScan scan) {
#if defined(__x86_64__)
  return scan == RecordScan::kBaseline || __builtin_cpu_supports("avx2");
#else
  return scan == RecordScan::kBaseline;
#endif
}

bool AnyRecordHolds(std::string_view records, std::string_view chosen) {
  static const RecordScan fastest = FastestScan();
  return AnyRecordHoldsBy(fastest, records, chosen);
}

bool AnyRecordHoldsBy(RecordScan scan, std::string_view records, std::string_view chosen) {
  const DuplicateTest test(chosen);
  const size_t count = records.size() / kDirectoryEntrySize;
#if defined(__x86_64__)
  // A scan the processor lacks would stop the program on its first instruction.
  if (scan == RecordScan::kWide && ProcessorRuns(scan)) {
    return WideSearch(records.data(), count, test);
  }
#else
  (void)scan;
#endif
  return NarrowSearch(records.data(), count, test);
}

FileStatus SearchDirectory(const RandomFile& file, uint64_t from, FileBlock& block,
                           std::string_view chosen, bool& holds, uint64_t& end) {
  holds = false;
  // Reads start at page boundaries; what lies before `from` is passed over.
  uint64_t offset = from - from % kPageSize;
  size_t skip = static_cast<size_t>(from - offset);
  char* const area = block.Area(kDirectoryEntrySize);
  size_t carried = 0;  // a record cut by the previous block's edge, before `area`
  for (;;) {
    size_t got = 0;
    const FileStatus read = file.ReadInto(offset, area, block.size(), got);
    if (!read.ok()) return read;
    const char* records = area - carried;
    size_t size = carried + got;
    const size_t passed = std::min(skip, size);
    records += passed;
    size -= passed;
    skip -= passed;
    if (AnyRecordHolds(std::string_view(records, size), chosen)) {
      holds = true;
      return {};
    }
    offset += got;
    if (got < block.size()) {
      end = offset;
      return {};
    }
    const size_t whole = size / kDirectoryEntrySize * kDirectoryEntrySize;
    carried = size - whole;
    std::memmove(area - carried, records + whole, carried);
  }
}

}  // namespace ringstay
