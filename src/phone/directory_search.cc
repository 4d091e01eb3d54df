// The directory's duplicate rules, with a quick refusal that lets a search of a million
// records cost far less than reading the file: each phone field is tested in one vector
// load, and only fields that end in the chosen number's last digits are compared.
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

#if defined(__SSE2__)
// The quick refusal in vector registers. Every rule makes the stored number end in the
// chosen number's last seven characters (all of a shorter one), and the stored number
// ends at the field's last byte that is neither a blank nor cleaned away. For each place
// that byte can have, the ending is laid out to end there, so that one comparison of the
// field's 16 loaded bytes (the field is the first 12 of a record's 60) tests it all.
class EndingFilter {
 public:
  explicit EndingFilter(std::string_view chosen) {
    const std::string_view ending = LastSeven(chosen);
    for (size_t last = 0; last < kDirectoryPhoneWidth; ++last) {
      alignas(16) char laidOut[16] = {};
      fits_[last] = last + 1 >= ending.size();
      for (size_t i = 0; fits_[last] && i < ending.size(); ++i) {
        laidOut[last - i] = ending[ending.size() - 1 - i];
        bytes_[last] |= 1u << (last - i);
      }
      patterns_[last] = _mm_load_si128(reinterpret_cast<const __m128i*>(laidOut));
    }
  }

  // False when the field cannot hold the chosen number; true when it may (the full
  // comparison decides).
  bool MayHold(const char* field) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field));
    const auto mask = [&v](__m128i of) {
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, of))) & kFieldBits;
    };
    const uint32_t blanks = mask(_mm_set1_epi8(' '));
    // '(' and ')' differ only in their lowest bit.
    const uint32_t cleaned =
        (mask(_mm_set1_epi8('-')) |
         static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
             _mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8(')'))))) &
        kFieldBits;
    const uint32_t significant = ~(blanks | cleaned) & kFieldBits;
    if (significant == 0) return false;  // nothing left: no number equals that
    const int last = 31 - __builtin_clz(significant);
    if (!fits_[last]) return false;  // too short to end in the ending
    // With a character that is cleaned away among them, the stored number's last
    // characters are not these bytes: the full comparison sorts that out.
    if ((cleaned & bytes_[last]) != 0) return true;
    const uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, patterns_[last])));
    return (same & bytes_[last]) == bytes_[last];
  }

 private:
  __m128i patterns_[kDirectoryPhoneWidth];
  uint32_t bytes_[kDirectoryPhoneWidth] = {};
  bool fits_[kDirectoryPhoneWidth] = {};
};
#else
// Without vector registers: the last significant byte is the chosen number's last
// character.
class EndingFilter {
 public:
  explicit EndingFilter(std::string_view chosen) : last_(chosen.back()) {}
  bool MayHold(const char* field) const {
    for (size_t i = kDirectoryPhoneWidth; i > 0; --i) {
      if (!IsSkipped(field[i - 1])) return field[i - 1] == last_;
    }
    return false;
  }

 private:
  char last_;
};
#endif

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

  // Whether EndingFilter may stand in for MayHold: the last character must be one that
  // the comparison keeps and that is not a blank.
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
  const EndingFilter filter(chosen);
  for (size_t i = 0; i < count; ++i) {
    const char* const phone = data + i * kDirectoryEntrySize;
    if (filter.MayHold(phone) &&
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
