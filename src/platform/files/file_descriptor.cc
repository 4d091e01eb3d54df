// The file layer's descriptor, its calls made on the file system it was opened on.
#include "platform/files/file_descriptor.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

namespace ringstay {

namespace {

int NotOpen() {
  errno = EBADF;
  return -1;
}

}  // namespace

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept { *this = std::move(other); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    system_ = other.system_;
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool FileDescriptor::Open(FileSystem& system, const std::string& path, int flags, mode_t mode) {
  Close();
  system_ = &system;
  path_ = path;
  fd_ = system.Open(path, flags, mode);
  return fd_ >= 0;
}

ssize_t FileDescriptor::Read(char* into, size_t count) {
  if (fd_ < 0) return NotOpen();
  for (;;) {
    const ssize_t got = system_->Read(fd_, into, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

ssize_t FileDescriptor::Write(const char* data, size_t count) {
  if (fd_ < 0) return NotOpen();
  for (;;) {
    const ssize_t written = system_->Write(fd_, data, count);
    if (written >= 0 || errno != EINTR) return written;
  }
}

int FileDescriptor::Sync() { return fd_ < 0 ? NotOpen() : system_->Sync(fd_); }

int FileDescriptor::Truncate(uint64_t length) {
  return fd_ < 0 ? NotOpen() : system_->Truncate(fd_, length);
}

int FileDescriptor::Stat(struct stat& info) const {
  return fd_ < 0 ? NotOpen() : system_->Stat(fd_, info);
}

off_t FileDescriptor::Position() const { return fd_ < 0 ? NotOpen() : system_->Position(fd_); }

int FileDescriptor::SetOwner(uid_t owner, gid_t group) {
  return fd_ < 0 ? NotOpen() : system_->SetOwner(fd_, owner, group);
}

int FileDescriptor::SetMode(mode_t mode) {
  return fd_ < 0 ? NotOpen() : system_->SetMode(fd_, mode);
}

int FileDescriptor::Lock(short type) { return fd_ < 0 ? NotOpen() : system_->Lock(fd_, type); }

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
  if (fd_ < 0 && size > 0) {
    NotOpen();
    return false;
  }
  while (size > 0) {
    const ssize_t written = system_->WriteAt(fd_, data, size, offset);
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
  if (fd_ < 0 && count > 0) return Failure("read", EBADF);
  while (got < count) {
    const ssize_t read = system_->ReadAt(fd_, into + got, count - got, offset + got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return Failure("read", errno);
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return {};
}

int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  return system_->Close(std::exchange(fd_, -1));
}

}  // namespace ringstay
