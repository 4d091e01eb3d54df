#include "record/text_log.h"

#include "support/strings.h"

namespace ringstay {

namespace {

std::string Field(const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.append(width - field.size(), ' ');
  return field;
}

// A field as stored, without the blanks after it.
std::string Trimmed(const std::string& field) {
  const size_t end = field.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

constexpr size_t kNumberAt = 9;
constexpr size_t kCallerAt = kNumberAt + kTextLogNumberWidth + 1;
static_assert(kCallerAt + kTextLogCallerWidth + 2 == kTextLogRecordSize);

template <typename Visit>
void ForEachRecord(const std::string& bytes, Visit visit) {
  for (size_t at = 0; at + kTextLogRecordSize <= bytes.size(); at += kTextLogRecordSize) {
    visit(bytes.substr(at, kTextLogRecordSize));
  }
}

}  // namespace

std::string EncodeTextLogEntry(const TextLogEntry& entry) {
  // A name with a line end in it would break the file's lines for the sysop.
  std::string caller = entry.caller;
  for (char& ch : caller) {
    if (static_cast<unsigned char>(ch) < ' ') ch = ' ';
  }
  return Field(entry.day, 8) + " " + Field(entry.number, kTextLogNumberWidth) + " " +
         Field(caller, kTextLogCallerWidth) + "\r\n";
}

TextCounts CountTextLog(const std::string& bytes, const std::string& day, const std::string& number,
                        const std::string& caller) {
  TextCounts counts;
  counts.otherDays = bytes.size() % kTextLogRecordSize != 0;
  const std::string numberField = Field(number, kTextLogNumberWidth);
  const std::string callerName = UpperCased(Trimmed(Field(caller, kTextLogCallerWidth)));
  ForEachRecord(bytes, [&](const std::string& record) {
    if (record.compare(0, 8, day) != 0 || day.size() != 8) {
      counts.otherDays = true;
      return;
    }
    ++counts.inAll;
    if (record.compare(kNumberAt, kTextLogNumberWidth, numberField) == 0) ++counts.toNumber;
    if (UpperCased(Trimmed(record.substr(kCallerAt, kTextLogCallerWidth))) == callerName) {
      ++counts.forCaller;
    }
  });
  return counts;
}

std::string TextLogRecordsOf(const std::string& bytes, const std::string& day) {
  std::string kept;
  ForEachRecord(bytes, [&](const std::string& record) {
    if (day.size() == 8 && record.compare(0, 8, day) == 0) kept += record;
  });
  return kept;
}

TextLimit LimitReached(const TextCounts& counts, int each, int inAll) {
  if (counts.inAll >= inAll) return TextLimit::kAll;
  if (counts.toNumber >= each) return TextLimit::kNumber;
  if (counts.forCaller >= each) return TextLimit::kCaller;
  return TextLimit::kNone;
}

}  // namespace ringstay
