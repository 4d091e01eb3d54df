// The directory cut into its records and joined again, byte for byte.
#include "admin/directory_records.h"

#include <algorithm>

namespace ringstay {

// Cuts the file into whole 60-byte records and a tail, and decodes single fields on request. The
// tail is kept so that JoinDirectory gives back the bytes SplitDirectory was given: 197 bytes
// become three records and 17 bytes of tail. The fields are read at fixed offsets straight from a
// record's bytes.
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

}  // namespace ringstay
