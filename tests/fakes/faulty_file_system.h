// The machine's file calls made on real files (a test's temporary folder), with the
// faults a test asks for: a disk that fills up, a call that fails (EIO on a sync), a lock
// that another node holds, a folder or a file this user may not write. Every descriptor
// opened through it is known by its path, so that a fault can name the file it
// concerns; paths are compared as the program names them, links and dots resolved.
// Faults bind root as well, unlike the operating system's own rights.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/files/file_system.h"

namespace ringstay {

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& real) : real_(real) {}

  // A disk that fills up, as the file-size limit makes one: no file grows past this many
  // bytes. A write that would pass it is cut short there, one that starts there fails
  // with EFBIG ("File too large"), and so does a truncate past it.
  std::optional<uint64_t> fileSizeLimit;
  // Calls that fail without being made, by (call, path): the call named as in
  // FileSystem ("Sync", "Truncate", "Write", "WriteAt", "Open", "Close", "Rename",
  // "Link", "Unlink", "SetOwner", "SetMode"). A close is made, then reports the error, as
  // Linux releases the descriptor whatever close returns.
  struct Failure {
    int error = EIO;
    int times = 1;  // how many of the next such calls fail; -1: every one
  };
  std::map<std::pair<std::string, std::string>, Failure> failing;
  // Files that another node holds a lock on, exclusive (true) or shared: a lock that
  // the other's keeps out is refused as fcntl refuses it, with EAGAIN.
  std::map<std::string, bool> lockedByOthers;
  // Folders this user may not write: no entry is made, renamed, linked or removed in one
  // (EACCES). The files in them can still be written.
  std::set<std::string> readOnlyFolders;
  // Files this user may not write: they do not open for writing (EACCES).
  std::set<std::string> readOnlyFiles;

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int fd) override;
  ssize_t Read(int fd, char* into, size_t count) override { return real_.Read(fd, into, count); }
  ssize_t ReadAt(int fd, char* into, size_t count, uint64_t offset) override {
    return real_.ReadAt(fd, into, count, offset);
  }
  ssize_t Write(int fd, const char* data, size_t count) override;
  ssize_t WriteAt(int fd, const char* data, size_t count, uint64_t offset) override;
  int Sync(int fd) override;
  int Truncate(int fd, uint64_t length) override;
  off_t Position(int fd) override { return real_.Position(fd); }
  int Stat(int fd, struct stat& info) override { return real_.Stat(fd, info); }
  int SetOwner(int fd, uid_t owner, gid_t group) override;
  int SetMode(int fd, mode_t mode) override;
  int Lock(int fd, short type) override;
  int StatPath(const std::string& path, struct stat& info, bool followLinks) override {
    return real_.StatPath(path, info, followLinks);
  }
  int Rename(const std::string& from, const std::string& to, bool mayReplace) override;
  int Link(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;
  std::string RealPath(const std::string& path) override { return real_.RealPath(path); }
  int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    return real_.ListFolder(folder, names);
  }

 private:
  struct OpenFile {
    std::string path;
    bool append = false;
  };
  // Whether `call` on `path` is to fail; then errno is set.
  bool Fails(const char* call, const std::string& path);
  bool InReadOnlyFolder(const std::string& path) const;
  // How many of `count` bytes written at `position` fit below the limit; -1 with errno
  // set when none do.
  ssize_t Room(uint64_t position, size_t count) const;
  std::string PathOf(int fd) const;

  FileSystem& real_;
  std::map<int, OpenFile> open_;
};

}  // namespace ringstay
