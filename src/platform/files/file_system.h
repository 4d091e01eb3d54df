// The operating system's file calls, as the file layer makes them. They sit behind an
// interface so that a test can put a fake in their place: one that makes them on real
// files and fails those the test chooses (tests/fakes/faulty_file_system.h). Each call
// behaves as the system call it is named after: -1 with errno set when it fails.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ringstay {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // On descriptors.
  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int Close(int fd) = 0;
  virtual ssize_t Read(int fd, char* into, size_t count) = 0;
  virtual ssize_t ReadAt(int fd, char* into, size_t count, uint64_t offset) = 0;  // pread
  virtual ssize_t Write(int fd, const char* data, size_t count) = 0;
  virtual ssize_t WriteAt(int fd, const char* data, size_t count, uint64_t offset) = 0;
  virtual int Sync(int fd) = 0;
  virtual int Truncate(int fd, uint64_t length) = 0;
  virtual off_t Position(int fd) = 0;  // lseek(fd, 0, SEEK_CUR)
  virtual int Stat(int fd, struct stat& info) = 0;
  virtual int SetOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int SetMode(int fd, mode_t mode) = 0;
  // One try (F_SETLK) for a record lock over the whole file: F_RDLCK, F_WRLCK or F_UNLCK.
  virtual int Lock(int fd, short type) = 0;

  // On names.
  // stat, or with `followLinks` false lstat.
  virtual int StatPath(const std::string& path, struct stat& info, bool followLinks) = 0;
  // rename, or with `mayReplace` false renameat2 with RENAME_NOREPLACE.
  virtual int Rename(const std::string& from, const std::string& to, bool mayReplace) = 0;
  virtual int Link(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // realpath: "" with errno set when it fails.
  virtual std::string RealPath(const std::string& path) = 0;
  // The names a folder holds; -1 with errno set when it cannot be listed.
  virtual int ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
};

// The machine's own, for what has no machine to take it from: main, which wires the
// machine, and the operator's tools.
FileSystem& RealFileSystem();

// Whether anything is under the name, a symbolic link counting as itself.
inline bool PathExists(FileSystem& system, const std::string& path) {
  struct stat info {};
  return system.StatPath(path, info, false) == 0;
}

}  // namespace ringstay
