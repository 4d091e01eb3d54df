// The directory's duplicate rules, with a quick refusal that lets a search of a million
// records cost far less than reading the file: each phone field is classified in one
// vector load, and only fields whose last character is the chosen number's are compared.
#include "phone/directory_search.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "phone/directory_entry.h"

namespace ringstay {

namespace {

constexpr size_t kLocalDigits = 7;

std::string_view LastSeven(std::string_view number) {
  return number.size() <= kLocalDigits ? number : number.substr(number.size() - kLocalDigits);
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

bool IsCleanedAway(char ch) { return ch == '-' || ch == '(' || ch == ')'; }
bool IsSkipped(char ch) { return ch == ' ' || IsCleanedAway(ch); }

constexpr uint32_t kFieldBits = (1u << kDirectoryPhoneWidth) - 1;

// Bit i of `significant`: byte i of the phone field is neither a blank nor cleaned away;
// of `last`: it is `lastChar`. The field is the first 12 of a record's 60 bytes, so 16
// can be loaded.
void FieldMasks(const char* field, char lastChar, uint32_t& significant, uint32_t& last) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
  // '(' and ')' differ only in their lowest bit.
  const __m128i skipped =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))),
                   _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8(')')));
  significant = ~static_cast<uint32_t>(_mm_movemask_epi8(skipped)) & kFieldBits;
  last = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(lastChar)))) &
         kFieldBits;
#else
  significant = 0;
  last = 0;
  for (size_t i = 0; i < kDirectoryPhoneWidth; ++i) {
    if (!IsSkipped(field[i])) significant |= 1u << i;
    if (field[i] == lastChar) last |= 1u << i;
  }
#endif
}

// MayHold over the masks: the highest significant byte is `lastChar`. As `last` lies
// within `significant`, that is so exactly when `last` is above `significant` >> 1.
bool LastSignificantIs(uint32_t significant, uint32_t last) { return last > (significant >> 1); }

// The stored phone as the comparison sees it. `out` has room for all of `stored`.
std::string_view ComparableStoredPhone(std::string_view stored, char* out) {
  size_t kept = 0;
  for (char ch : TrimBlanks(stored)) {
    if (!IsCleanedAway(ch)) out[kept++] = ch;
  }
  return std::string_view(out, kept);
}

// The chosen number, and what every stored phone is compared with.
class DuplicateTest {
 public:
  explicit DuplicateTest(std::string_view chosen)
      : chosen_(chosen), lastSeven_(LastSeven(chosen)) {}

  // A quick refusal for nearly every record: each rule makes the stored number end in
  // the chosen number's last character. Any other last character of the field (a blank
  // inside the number) is passed on to the full comparison.
  bool MayHold(std::string_view stored) const {
    if (chosen_.empty() || chosen_.back() == ' ') return true;
    for (size_t i = stored.size(); i > 0; --i) {
      const char ch = stored[i - 1];
      if (ch != ' ' && !IsCleanedAway(ch)) return ch == chosen_.back();
    }
    return false;  // nothing left of the field: empty, which a number never equals
  }

  // Whether the vector refusal below may stand in for MayHold: the last character must be
  // one that the comparison keeps and that is not a blank.
  bool Filterable() const { return !chosen_.empty() && !IsSkipped(chosen_.back()); }

  bool Holds(std::string_view stored, char* scratch) const {
    const std::string_view d = ComparableStoredPhone(stored, scratch);
    return d == chosen_ || LastSeven(d) == chosen_ || lastSeven_ == d;
  }

 private:
  std::string_view chosen_;
  std::string_view lastSeven_;
};

}  // namespace

bool StoredPhoneHolds(std::string_view storedPhone, std::string_view chosen) {
  std::string scratch(storedPhone.size(), ' ');
  const DuplicateTest test(chosen);
  return test.MayHold(storedPhone) && test.Holds(storedPhone, scratch.data());
}

bool AnyRecordHolds(std::string_view records, std::string_view chosen) {
  const DuplicateTest test(chosen);
  char scratch[kDirectoryPhoneWidth];
  const size_t count = records.size() / kDirectoryEntrySize;
  const char* const data = records.data();
  if (!test.Filterable()) {
    for (size_t i = 0; i < count; ++i) {
      const std::string_view phone(data + i * kDirectoryEntrySize, kDirectoryPhoneWidth);
      if (test.MayHold(phone) && test.Holds(phone, scratch)) return true;
    }
    return false;
  }
  const char lastChar = chosen.back();
  for (size_t i = 0; i < count; ++i) {
    const char* const phone = data + i * kDirectoryEntrySize;
    uint32_t significant = 0;
    uint32_t last = 0;
    FieldMasks(phone, lastChar, significant, last);
    if (LastSignificantIs(significant, last) &&
        test.Holds(std::string_view(phone, kDirectoryPhoneWidth), scratch)) {
      return true;
    }
  }
  return false;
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
