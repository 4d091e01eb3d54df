// The directory's duplicate rules, with a quick refusal that lets a search of a million
// records run about as fast as the file can be read.
#include "phone/directory_search.h"

#include <string>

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
  for (size_t i = 0; i < count; ++i) {
    const std::string_view phone(records.data() + i * kDirectoryEntrySize, kDirectoryPhoneWidth);
    if (test.MayHold(phone) && test.Holds(phone, scratch)) return true;
  }
  return false;
}

}  // namespace ringstay
