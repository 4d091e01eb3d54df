// One read buffer for scanning large files in place: page-aligned, reused, never cleared.
// The kernel copies file data fastest into a destination that sits at the same offset in
// its page as the data does in the file, so blocks are read at page-aligned offsets into
// a page-aligned area. A little room before that area takes the unfinished end of the
// previous block (a record or a line cut by the block's edge), so the next block is read
// where it belongs and the cut piece still reads as one with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/files/dos_files.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/file_status.h"

namespace ringstay {

inline constexpr size_t kPageSize = 4096;
inline constexpr size_t kFileBlockSize = 128 * 1024;

class FileBlock {
 public:
  // `size` is what one read fills; anything else than the default is for tests that
  // want many block edges in a small file.
  explicit FileBlock(size_t size = kFileBlockSize) : size_(size) {}
  FileBlock(const FileBlock&) = delete;
  FileBlock& operator=(const FileBlock&) = delete;
  FileBlock(FileBlock&& other) noexcept { *this = std::move(other); }
  FileBlock& operator=(FileBlock&& other) noexcept;
  ~FileBlock();

  size_t size() const { return size_; }
  // The page-aligned area of size() bytes, with at least `lead` bytes of room before it.
  // The memory is taken on first use and kept; what it holds is left as it was.
  char* Area(size_t lead);

 private:
  size_t size_;
  size_t lead_ = 0;
  char* memory_ = nullptr;
};

// A file opened only to be read in blocks (the bad-number list).
class BlockReader {
 public:
  BlockReader() = default;

  // On the file system of `files`, the machine's. A folder is an error, not an empty
  // file.
  FileStatus Open(const DosFiles& files, const std::string& hostPath);
  // Reads `count` bytes at `offset` into `into`; `got` is less than `count` only at the
  // end of the file.
  FileStatus ReadAt(uint64_t offset, char* into, size_t count, size_t& got) const {
    return file_.ReadFullyAt(offset, into, count, got);
  }
  void Close() { file_.Close(); }

 private:
  FileDescriptor file_;
};

}  // namespace ringstay
