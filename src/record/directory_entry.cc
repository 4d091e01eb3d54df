// The one encoder and decoder of a directory record, shared by the program and the tools.
#include "record/directory_entry.h"

#include <algorithm>

#include "record/number_rules.h"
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

std::string EntryName(const DirectoryEntry& entry) {
  const size_t length = std::min<size_t>(entry.bytes[kDirectoryNameAt], kDirectoryNameWidth);
  const auto start = entry.bytes.begin() + static_cast<std::ptrdiff_t>(kDirectoryNameAt + 1);
  return std::string(start, start + static_cast<std::ptrdiff_t>(length));
}

std::string EntryDate(const DirectoryEntry& entry) {
  const auto start = entry.bytes.begin() + static_cast<std::ptrdiff_t>(kDirectoryDateAt);
  return std::string(start, start + static_cast<std::ptrdiff_t>(kDirectoryDateWidth));
}

uint16_t EntryUserRecord(const DirectoryEntry& entry) {
  return WordAt(entry.bytes, kDirectoryUserRecordAt);
}

std::string EntryNumber(const DirectoryEntry& entry) {
  std::string phone = entry.phone();
  const size_t first = phone.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  phone = phone.substr(first, phone.find_last_not_of(' ') - first + 1);
  return CleanPhoneNumber(phone);
}

bool ValidDirectoryDate(const std::string& date) {
  if (date.size() != kDirectoryDateWidth || date[2] != '-' || date[5] != '-') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (date[i] < '0' || date[i] > '9') return false;
  }
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  const int day = (date[3] - '0') * 10 + (date[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace ringstay
