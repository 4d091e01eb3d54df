// The file calls made of the real system.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files/file_system.h"

namespace ringstay {

namespace {

class PosixFileSystem : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    return ::open(path.c_str(), flags, mode);
  }
  int Close(int fd) override { return ::close(fd); }
  ssize_t Read(int fd, char* into, size_t count) override { return ::read(fd, into, count); }
  ssize_t ReadAt(int fd, char* into, size_t count, uint64_t offset) override {
    return ::pread(fd, into, count, static_cast<off_t>(offset));
  }
  ssize_t Write(int fd, const char* data, size_t count) override {
    return ::write(fd, data, count);
  }
  ssize_t WriteAt(int fd, const char* data, size_t count, uint64_t offset) override {
    return ::pwrite(fd, data, count, static_cast<off_t>(offset));
  }
  int Sync(int fd) override { return ::fsync(fd); }
  int Truncate(int fd, uint64_t length) override {
    return ::ftruncate(fd, static_cast<off_t>(length));
  }
  off_t Position(int fd) override { return ::lseek(fd, 0, SEEK_CUR); }
  int Stat(int fd, struct stat& info) override { return ::fstat(fd, &info); }
  int SetOwner(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int SetMode(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int Lock(int fd, short type) override {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &lock);
  }

  int StatPath(const std::string& path, struct stat& info, bool followLinks) override {
    return followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  }
  int Rename(const std::string& from, const std::string& to, bool mayReplace) override {
    return mayReplace ? ::rename(from.c_str(), to.c_str())
                      : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  }
  int Link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str());
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  std::string RealPath(const std::string& path) override {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
  }
  int ListFolder(const std::string& folder, std::vector<std::string>& names) override {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return -1;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return 0;
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem system;
  return system;
}

}  // namespace ringstay
