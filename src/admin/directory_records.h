// The verified-number directory as a list of whole 60-byte records and the bytes of a
// partial record after them, with the fields decoded for the operator.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "record/directory_entry.h"

namespace ringstay {

struct DirectoryContent {
  std::vector<DirectoryEntry> records;  // record n is records[n - 1]
  std::string tail;                     // the bytes after the last whole record
};

DirectoryContent SplitDirectory(const std::string& bytes);
std::string JoinDirectory(const DirectoryContent& content);

std::string EntryName(const DirectoryEntry& entry);  // the counted text's value
std::string EntryDate(const DirectoryEntry& entry);
uint16_t EntryUserRecord(const DirectoryEntry& entry);
// The phone field without its blanks and without "-", "(" and ")": the number the
// program compares.
std::string EntryNumber(const DirectoryEntry& entry);

bool ValidDirectoryDate(const std::string& date);  // mm-dd-yy, a real month and day

}  // namespace ringstay
