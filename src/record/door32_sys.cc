// Reading DOOR32.SYS, and making one for a test.
#include "record/door32_sys.h"

#include <vector>

#include "support/leading_number.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr char kEndOfFile = 0x1A;

// The lines, without their line ends, up to a Ctrl-Z at the very end.
std::vector<std::string> LinesOf(const std::string& text) {
  size_t stop = text.size();
  while (stop > 0 && text[stop - 1] == kEndOfFile) --stop;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < stop) {
    size_t at = start;
    while (at < stop && text[at] != '\r' && text[at] != '\n') ++at;
    lines.push_back(text.substr(start, at - start));
    if (at < stop && text[at] == '\r') ++at;
    if (at < stop && text[at] == '\n') ++at;
    start = at;
  }
  return lines;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Line(const std::vector<std::string>& lines, size_t number) {
  return number == 0 || number > lines.size() ? std::string() : Trimmed(lines[number - 1]);
}

constexpr NumberForm kDoor32Numbers{" \t", DecimalPart::kEndsTheNumber};

LeadingNumber NumberOn(const std::vector<std::string>& lines, size_t number, int32_t lowest,
                       int32_t highest) {
  return ReadLeadingNumber(Line(lines, number), kDoor32Numbers, lowest, highest);
}

bool IsDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsDoor32SysName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return UpperCased(slash == std::string::npos ? name : name.substr(slash + 1)) == "DOOR32.SYS";
}

CallerFields DecodeDoor32Sys(const std::string& text, size_t& lineCount) {
  const std::vector<std::string> lines = LinesOf(text);
  lineCount = lines.size();
  CallerFields fields;
  const LeadingNumber rate = NumberOn(lines, kDoor32SysLine.rate, 0, INT32_MAX);
  // A rate of 0 (a host that writes none for a telnet caller) must not read as a caller
  // at the local console.
  fields.baud = rate.digits && rate.value > 0 ? static_cast<int32_t>(rate.value) : -1;
  fields.callerName = Line(lines, kDoor32SysLine.realName);
  fields.securityLevel = static_cast<int16_t>(
      NumberOn(lines, kDoor32SysLine.securityLevel, INT16_MIN, INT16_MAX).value);
  fields.timeLimit = static_cast<int16_t>(
      NumberOn(lines, kDoor32SysLine.minutesLeft, INT16_MIN, INT16_MAX).value);
  fields.userRecordNumber = static_cast<int32_t>(
      NumberOn(lines, kDoor32SysLine.userRecordNumber, INT32_MIN, INT32_MAX).value);
  return fields;
}

Door32Connection Door32ConnectionOf(const std::string& text) {
  const std::vector<std::string> lines = LinesOf(text);
  Door32Connection connection;
  connection.commTypeLine = Line(lines, kDoor32SysLine.commType);
  if (connection.commTypeLine == "0") connection.commType = Door32CommType::kLocal;
  if (connection.commTypeLine == "1") connection.commType = Door32CommType::kSerial;
  if (connection.commTypeLine == "2") connection.commType = Door32CommType::kTelnet;
  const std::string handle = Line(lines, kDoor32SysLine.commHandle);
  if (IsDigits(handle) && handle.size() <= 9) connection.handle = std::stoi(handle);
  return connection;
}

std::string EncodeDoor32Sys(const CallerFields& fields, int commType, int handle) {
  const std::string lines[] = {
      std::to_string(commType),
      std::to_string(handle),
      std::to_string(fields.baud),
      "ringstay-admin",
      std::to_string(fields.userRecordNumber),
      fields.callerName,
      fields.callerName,
      std::to_string(fields.securityLevel),
      std::to_string(fields.timeLimit),
      "1",
      "1",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace ringstay
