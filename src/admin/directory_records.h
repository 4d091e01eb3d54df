// The verified-number directory as the tools edit it: a list of whole 60-byte records
// and the bytes of a partial record after them.
#pragma once

#include <string>
#include <vector>

#include "record/directory_entry.h"

namespace ringstay {

struct DirectoryContent {
  std::vector<DirectoryEntry> records;  // record n is records[n - 1]
  std::string tail;                     // the bytes after the last whole record
};

DirectoryContent SplitDirectory(const std::string& bytes);
std::string JoinDirectory(const DirectoryContent& content);

}  // namespace ringstay
