// The one encoder of a directory record, shared by the program and the tools.
#include "record/directory_entry.h"

#include <algorithm>

#include "support/little_endian.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

void PutText(DirectoryEntry& entry, size_t offset, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i) {
    entry.bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
  }
}

}  // namespace

DirectoryEntry MakeDirectoryEntry(const std::string& number, const std::string& nameField,
                                  const std::string& date, uint16_t userRecord) {
  DirectoryEntry entry;
  PutText(entry, kDirectoryPhoneAt, kDirectoryPhoneWidth, number);
  for (size_t i = 0; i < 1 + kDirectoryNameWidth; ++i) {
    entry.bytes[kDirectoryNameAt + i] =
        i < nameField.size() ? static_cast<uint8_t>(nameField[i]) : 0;
  }
  PutText(entry, kDirectoryDateAt, kDirectoryDateWidth, date);
  PutWord(entry.bytes, kDirectoryUserRecordAt, userRecord);
  PutWord(entry.bytes, kDirectorySpareAt, 0);
  return entry;
}

std::string DirectoryNameField(const std::string& name) {
  const size_t kept = std::min(name.size(), kDirectoryNameWidth);
  std::string field(1, static_cast<char>(kept));
  field += name.substr(0, kept);
  field.resize(1 + kDirectoryNameWidth, ' ');
  return field;
}

std::string DirectoryDate(const DateTime& date) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + TwoDigits(date.year);
}

}  // namespace ringstay
