// Reading DOOR.SYS, writing back the two lines a host reads, and making one for a test.
#include "record/door_sys.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "support/leading_number.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr char kEndOfFile = 0x1A;
constexpr size_t kLetters = 26;

struct LineSpan {
  size_t start;
  size_t contentEnd;  // where the line end begins
  size_t end;         // after the line end
};

// Where the lines end: before the Ctrl-Z bytes that a DOS program may put at the very end.
// A Ctrl-Z anywhere else is a byte of its line: a host that writes a password digest
// there must not cut the file short, so that every later field would read as empty.
size_t TextEnd(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == kEndOfFile) --end;
  return end;
}

// The lines of the text; a last line without a line end still counts.
std::vector<LineSpan> SplitLines(const std::string& text) {
  std::vector<LineSpan> lines;
  const size_t stop = TextEnd(text);
  size_t start = 0;
  while (start < stop) {
    size_t at = start;
    while (at < stop && text[at] != '\r' && text[at] != '\n') ++at;
    size_t end = at;
    if (end < stop && text[end] == '\r') ++end;
    if (end < stop && text[end] == '\n') ++end;
    lines.push_back({start, at, end});
    start = end;
  }
  return lines;
}

std::string Trimmed(const std::string& text, const char* blanks = " \t") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A number may follow blanks and tabs; a point ends it like any other character.
constexpr NumberForm kDoorSysNumbers{" \t", DecimalPart::kEndsTheNumber};

LeadingNumber LongNumber(const std::string& value) {
  return ReadLeadingNumber(value, kDoorSysNumbers, INT32_MIN, INT32_MAX);
}

// An optional sign and digits, nothing else.
bool IsWholeNumber(const std::string& value) {
  const size_t digits = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
  return value.size() > digits &&
         value.find_first_not_of("0123456789", digits) == std::string::npos;
}

int16_t WordValue(const std::string& value) {
  return static_cast<int16_t>(
      ReadLeadingNumber(value, kDoorSysNumbers, INT16_MIN, INT16_MAX).value);
}

class DoorSysLines {
 public:
  explicit DoorSysLines(const std::string& text) : text_(text), spans_(SplitLines(text)) {}
  // The line as written, without its line end.
  std::string Raw(size_t line) const {
    if (line == 0 || line > spans_.size()) return {};
    const LineSpan& span = spans_[line - 1];
    return text_.substr(span.start, span.contentEnd - span.start);
  }
  std::string Value(size_t line) const { return Trimmed(Raw(line)); }
  size_t count() const { return spans_.size(); }

 private:
  const std::string& text_;
  std::vector<LineSpan> spans_;
};

// 0 for a caller at the local console; -1 for a remote caller whose rate the file
// does not give (which must not read as local).
int32_t RateOf(const DoorSysLines& lines) {
  const std::string port = UpperCased(lines.Value(kDoorSysLine.port));
  if (port == "COM0:" || port == "COM0") return 0;
  const LeadingNumber number = LongNumber(lines.Value(kDoorSysLine.rate));
  if (!number.digits || number.value < 0) return -1;
  return number.value;
}

// The line end this file uses, for the lines it lacks.
std::string LineEndOf(const std::string& text, const std::vector<LineSpan>& lines) {
  if (!lines.empty() && lines[0].end > lines[0].contentEnd) {
    return text.substr(lines[0].contentEnd, lines[0].end - lines[0].contentEnd);
  }
  return "\r\n";
}

void EnsureLines(std::string& text, size_t count) {
  // One line end at a time: a LF put after a last line that ends in a lone CR joins it
  // into one CR LF and makes no new line.
  for (std::vector<LineSpan> lines = SplitLines(text); lines.size() < count;
       lines = SplitLines(text)) {
    const size_t at = lines.empty() ? 0 : lines.back().end;
    text.insert(at, LineEndOf(text, lines));
  }
}

// Synchronet writes each flag's letter in a column of its own (A in the first, Z in the
// 26th) and a blank for each flag not set; other hosts write the letters alone. A line
// with a blank whose letters all stand in their own columns is of the first kind.
bool InColumns(const std::string& line) {
  if (line.find(' ') == std::string::npos) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch != ' ' && (i >= kLetters || (ch & ~0x20) != static_cast<char>('A' + i))) return false;
  }
  return true;
}

// The flags written as `written` was: in columns or as letters alone, and a line that
// was filled out with blanks filled out as wide again.
std::string FlagLineInFormOf(const std::string& written, const std::array<uint8_t, 4>& flags) {
  const std::string letters = FlagLetters(flags);
  std::string line;
  if (InColumns(written)) {
    for (char letter : letters) {
      const auto column = static_cast<size_t>(letter - 'A');
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column] = letter;
    }
  } else {
    line = letters;
  }
  if (!written.empty() && written.back() == ' ' && line.size() < written.size()) {
    line.resize(written.size(), ' ');
  }
  return line;
}

void ReplaceLine(std::string& text, size_t line, const std::string& value) {
  const std::vector<LineSpan> lines = SplitLines(text);
  const LineSpan& span = lines[line - 1];
  text.replace(span.start, span.contentEnd - span.start, value);
}

}  // namespace

bool IsDoorSysName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return UpperCased(slash == std::string::npos ? name : name.substr(slash + 1)) == "DOOR.SYS";
}

bool LooksLikeDoorSys(const std::string& firstBytes) {
  // A text file has more than one line, and a port line is short: the line end must
  // come before any field of a binary record, whatever its bytes.
  constexpr size_t kLongestPortLine = 16;
  const size_t end = firstBytes.find_first_of("\r\n");
  if (end == std::string::npos || end > kLongestPortLine) return false;
  const std::string port = UpperCased(Trimmed(firstBytes.substr(0, end)));
  if (port.size() < 4 || port.compare(0, 3, "COM") != 0) return false;
  const size_t digitsEnd = port.back() == ':' ? port.size() - 1 : port.size();
  if (digitsEnd <= 3) return false;
  for (size_t i = 3; i < digitsEnd; ++i) {
    if (port[i] < '0' || port[i] > '9') return false;
  }
  return true;
}

CallerFields DecodeDoorSys(const std::string& text, size_t& lineCount) {
  const DoorSysLines lines(text);
  lineCount = lines.count();
  CallerFields fields;
  fields.baud = RateOf(lines);
  fields.callerName = lines.Value(kDoorSysLine.callerName);
  fields.location = lines.Value(kDoorSysLine.location);
  fields.homePhone = lines.Value(kDoorSysLine.homePhone);
  fields.dataPhone = lines.Value(kDoorSysLine.dataPhone);
  // Only blanks are padding: a tab is a byte of what the host wrote, which a check of
  // the password must see.
  fields.password = Trimmed(lines.Raw(kDoorSysLine.password), " ");
  const std::string level = lines.Value(kDoorSysLine.securityLevel);
  fields.levelReadable = IsWholeNumber(level);
  fields.securityLevel = WordValue(level);
  fields.timeLimit = WordValue(lines.Value(kDoorSysLine.minutesLeft));
  fields.flags = FlagsFromLetters(lines.Value(kDoorSysLine.flags));
  // Not held to 16 bits: a command that upgrades the host's user base must name the
  // very user.
  fields.userRecordNumber = std::max(0, LongNumber(lines.Value(kDoorSysLine.userRecordNumber)).value);
  return fields;
}

void EncodeDoorSysChanges(const CallerFields& fields, uint8_t changed, std::string& text) {
  const bool level = changed & kChangedSecurityLevel;
  const std::string flagLine = DoorSysLines(text).Raw(kDoorSysLine.flags);
  // A flag setting that leaves every letter as it was changes nothing the host reads,
  // so its line stays as the host wrote it.
  const bool flags = (changed & kChangedAnyFlags) &&
                     FlagLetters(FlagsFromLetters(flagLine)) != FlagLetters(fields.flags);
  if (!level && !flags) return;
  EnsureLines(text, flags ? kDoorSysLine.flags : kDoorSysLine.securityLevel);
  if (flags) ReplaceLine(text, kDoorSysLine.flags, FlagLineInFormOf(flagLine, fields.flags));
  if (level) ReplaceLine(text, kDoorSysLine.securityLevel, std::to_string(fields.securityLevel));
}

std::string EncodeDoorSys(const CallerFields& f) {
  const DoorSysLineNumbers& at = kDoorSysLine;
  const std::map<size_t, std::string> values = {
      {at.port, f.baud == 0 ? "COM0:" : "COM1:"},
      {at.rate, std::to_string(f.baud)},
      {at.callerName, f.callerName},
      {at.location, f.location},
      {at.homePhone, f.homePhone},
      {at.dataPhone, f.dataPhone},
      {at.password, f.password},
      {at.securityLevel, std::to_string(f.securityLevel)},
      {at.secondsLeft, std::to_string(f.timeLimit * 60)},
      {at.minutesLeft, std::to_string(f.timeLimit)},
      {at.flags, FlagLetters(f.flags)},
      {at.userRecordNumber, std::to_string(f.userRecordNumber)},
  };
  std::string text;
  for (size_t line = 1; line <= at.count; ++line) {
    const auto value = values.find(line);
    text += (value != values.end() ? value->second : "0") + "\r\n";
  }
  return text;
}

std::string FlagLetters(const std::array<uint8_t, 4>& flags) {
  std::string letters;
  for (size_t bit = 0; bit < kLetters; ++bit) {
    if (flags[bit / 8] & (1u << (bit % 8))) letters += static_cast<char>('A' + bit);
  }
  return letters;
}

std::array<uint8_t, 4> FlagsFromLetters(const std::string& letters) {
  std::array<uint8_t, 4> flags{};
  for (char ch : UpperCased(letters)) {
    if (ch < 'A' || ch > 'Z') continue;  // other hosts put conference numbers here
    const auto bit = static_cast<size_t>(ch - 'A');
    flags[bit / 8] = static_cast<uint8_t>(flags[bit / 8] | (1u << (bit % 8)));
  }
  return flags;
}

bool IsStandInPassword(const std::string& password) {
  const std::string text = UpperCased(Trimmed(password));
  // Maximus writes "<encrypted>" for every caller whose password it keeps encrypted.
  for (const char* standIn : {"", "X", "XXX", "NOPE", "PASSWORD", "SECRET", "<ENCRYPTED>"}) {
    if (text == standIn) return true;
  }
  return false;
}

}  // namespace ringstay
