// Files of fixed-length records opened for random access (the verified-number
// directory), shared by the nodes of a BBS under fcntl record locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/file_status.h"
#include "platform/process/stop_flag.h"

namespace ringstay {

// What a write to a RandomFile replaced, so that it can be taken back: the file's
// length before it, where it went and the bytes it covered.
struct WriteUndo {
  uint64_t sizeBefore = 0;
  uint64_t offset = 0;
  std::string replaced;
  // Set when a failed write could not be taken back: the file may hold all of the new
  // bytes, part of them or none.
  bool unknown = false;
};

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
};

// A file of fixed-length records opened for random access. Locks are fcntl record
// locks over the whole file.
class RandomFile {
 public:
  RandomFile() = default;
  RandomFile(RandomFile&& other) noexcept = default;
  RandomFile& operator=(RandomFile&& other) noexcept = default;

  // Opens for reading and writing, creating an empty file (0666 less the umask) when
  // missing, on the file system of `files` (the machine's).
  FileStatus Open(const DosFiles& files, const std::string& hostPath);
  bool isOpen() const { return file_.isOpen(); }
  FileStatus Size(uint64_t& size) const;
  // Reads up to `count` bytes at `offset` (fewer at the end of the file).
  FileStatus ReadAt(uint64_t offset, size_t count, std::string& bytes) const;
  // Writes `bytes` at `offset` and syncs the file. A write or a sync that fails is
  // taken back at once (TakeBack), since bytes that may not be durable must not be
  // counted on; `undo` receives what taking the write back needs, also later.
  FileStatus WriteAt(uint64_t offset, const std::string& bytes, WriteUndo& undo);
  FileStatus WriteAt(uint64_t offset, const std::string& bytes);
  // Puts the file back as it was before the write `undo` describes (its old length and
  // the bytes it replaced) and syncs it.
  FileStatus TakeBack(const WriteUndo& undo);
  // Reads `count` bytes at `offset` into `into`, fewer only at the end of the file.
  FileStatus ReadInto(uint64_t offset, char* into, size_t count, size_t& got) const {
    return file_.ReadFullyAt(offset, into, count, got);
  }
  // Which file is open (device and inode) and its length now.
  FileStatus Stamp(FileStamp& stamp) const;
  // One try for the lock, without waiting: `held` tells whether another holder kept it
  // (then the error reads as a lock that could not be had).
  FileStatus TryLock(bool exclusive, bool& held);
  // Waits at most `seconds` of real time for the lock, and gives up at once when
  // `giveUp` is raised; an error tells when it could not be had. For the operator's
  // tools; the program waits on its own clock.
  FileStatus Lock(bool exclusive, double seconds, const StopFlag* giveUp = nullptr);
  // True while the open file is the one `hostPath` names: a file renamed over the name
  // (a tool's rewrite) or a name removed makes this false.
  bool IsFileAt(const std::string& hostPath) const;
  void Unlock();
  void Close() { file_.Close(); }

 private:
  FileDescriptor file_;
};

}  // namespace ringstay
