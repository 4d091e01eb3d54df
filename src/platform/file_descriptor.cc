// The file layer's descriptor on POSIX.
#include "platform/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ringstay {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept { *this = std::move(other); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool FileDescriptor::Open(const std::string& path, int flags, mode_t mode) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), flags, mode);
  return fd_ >= 0;
}

ssize_t FileDescriptor::Read(char* into, size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t FileDescriptor::Write(const char* data, size_t count) {
  for (;;) {
    const ssize_t written = ::write(fd_, data, count);
    if (written >= 0 || errno != EINTR) return written;
  }
}

int FileDescriptor::Sync() { return ::fsync(fd_); }

int FileDescriptor::Truncate(uint64_t length) {
  return ::ftruncate(fd_, static_cast<off_t>(length));
}

int FileDescriptor::Stat(struct stat& info) const { return ::fstat(fd_, &info); }

off_t FileDescriptor::Position() const { return ::lseek(fd_, 0, SEEK_CUR); }

int FileDescriptor::SetOwner(uid_t owner, gid_t group) { return ::fchown(fd_, owner, group); }

int FileDescriptor::SetMode(mode_t mode) { return ::fchmod(fd_, mode); }

int FileDescriptor::Lock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd_, F_SETLK, &lock);
}

bool FileDescriptor::WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = Write(data, size);
    if (written < 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool FileDescriptor::WriteAllAt(const char* data, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

FileStatus FileDescriptor::ReadFullyAt(uint64_t offset, char* into, size_t count,
                                       size_t& got) const {
  got = 0;
  while (got < count) {
    const ssize_t read = ::pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Failure("read", errno);
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return {};
}

int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  return ::close(std::exchange(fd_, -1));
}

}  // namespace ringstay
