// Encoding and decoding of directory records, field by field.
#include "admin/directory_records.h"

#include <algorithm>
#include <cstdio>

#include "record/number_rules.h"
#include "support/little_endian.h"

namespace ringstay {

DirectoryContent SplitDirectory(const std::string& bytes) {
  DirectoryContent content;
  const size_t whole = bytes.size() / kDirectoryEntrySize;
  content.records.resize(whole);
  for (size_t n = 0; n < whole; ++n) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(n * kDirectoryEntrySize),
                kDirectoryEntrySize, content.records[n].bytes.begin());
  }
  content.tail = bytes.substr(whole * kDirectoryEntrySize);
  return content;
}

std::string JoinDirectory(const DirectoryContent& content) {
  std::string bytes;
  bytes.reserve(content.records.size() * kDirectoryEntrySize + content.tail.size());
  for (const DirectoryEntry& entry : content.records) bytes += entry.Bytes();
  return bytes + content.tail;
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
