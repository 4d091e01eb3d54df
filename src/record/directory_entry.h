// One 60-byte record of the verified-number directory: its fields, encoded and decoded
// alike for the program and the tools.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/time/clock.h"

namespace ringstay {

inline constexpr size_t kDirectoryEntrySize = 60;

// Where the fields of a record start, and their widths.
inline constexpr size_t kDirectoryPhoneAt = 0;
inline constexpr size_t kDirectoryPhoneWidth = 12;
inline constexpr size_t kDirectoryNameAt = 12;  // length byte, then 35 characters
inline constexpr size_t kDirectoryNameWidth = 35;
inline constexpr size_t kDirectoryDateAt = 48;
inline constexpr size_t kDirectoryDateWidth = 8;
inline constexpr size_t kDirectoryUserRecordAt = 56;
inline constexpr size_t kDirectorySpareAt = 58;

// phone 0-11 (blank-padded), callerName 12-47 (length byte + 35), verifiedDate 48-55
// (mm-dd-yy), userRecordNumber 56-57 and spareWord 58-59 (little-endian).
struct DirectoryEntry {
  std::array<uint8_t, kDirectoryEntrySize> bytes{};

  std::string phone() const {
    return std::string(bytes.begin(), bytes.begin() + kDirectoryPhoneWidth);
  }
  std::string Bytes() const { return std::string(bytes.begin(), bytes.end()); }
};

// A record as the program writes it: the number cut or blank-padded to 12, the name
// field (a length byte and 35 characters) as given, the date, the user record number
// and a spare word of 0.
DirectoryEntry MakeDirectoryEntry(const std::string& number, const std::string& nameField,
                                  const std::string& date, uint16_t userRecord);
// A name as a counted field: its length (at most 35) and the name blank-padded.
std::string DirectoryNameField(const std::string& name);
std::string DirectoryDate(const DateTime& date);  // mm-dd-yy

std::string EntryName(const DirectoryEntry& entry);  // the counted text's value
std::string EntryDate(const DirectoryEntry& entry);
uint16_t EntryUserRecord(const DirectoryEntry& entry);
// The phone field without its blanks and without "-", "(" and ")": the number the
// program compares.
std::string EntryNumber(const DirectoryEntry& entry);

bool ValidDirectoryDate(const std::string& date);  // mm-dd-yy, a real month and day

}  // namespace ringstay
