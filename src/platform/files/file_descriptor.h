// The one file-descriptor type of the file layer: a file open on the machine's file
// system, and the path its errors name. Reads and writes resume after EINTR and partial
// transfers here and nowhere else.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file_status.h"
#include "platform/files/file_system.h"

namespace ringstay {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor() { Close(); }

  // Closes what was open, then opens `path` on `system` as open(2) does: false with
  // errno set. Errors name `path` from here on, also when the open failed.
  bool Open(FileSystem& system, const std::string& path, int flags, mode_t mode = 0);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The file system it was opened on; only while one was opened.
  FileSystem& system() const { return *system_; }
  // "<path>: <call>: <reason>".
  FileStatus Failure(const char* call, int error) const { return FileFailure(path_, call, error); }

  // Each returns what its system call returns, -1 with errno set when it fails (EBADF
  // when nothing is open).
  ssize_t Read(char* into, size_t count);         // one read, resumed after EINTR
  ssize_t Write(const char* data, size_t count);  // one write, resumed after EINTR
  int Sync();
  int Truncate(uint64_t length);
  int Stat(struct stat& info) const;
  // The descriptor's offset: in append mode, the end of its last write.
  off_t Position() const;
  int SetOwner(uid_t owner, gid_t group);
  int SetMode(mode_t mode);
  // One try for a record lock over the whole file: F_RDLCK, F_WRLCK or F_UNLCK.
  int Lock(short type);

  // All of `data`, through partial writes: false with errno set.
  bool WriteAll(const char* data, size_t size);
  bool WriteAllAt(const char* data, size_t size, uint64_t offset);
  // Reads `count` bytes at `offset` into `into`; `got` is less than `count` only at the
  // end of the file.
  FileStatus ReadFullyAt(uint64_t offset, char* into, size_t count, size_t& got) const;

  // What close(2) returns (errno set when it fails); the descriptor is gone either way.
  // Nothing open: 0.
  int Close();

 private:
  FileSystem* system_ = nullptr;
  int fd_ = -1;
  std::string path_;
};

}  // namespace ringstay
