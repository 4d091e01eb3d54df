// The faults of the fake file system, over the real calls.
#include "fakes/faulty_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace ringstay {

namespace {

// A path as the file system knows it: absolute, links and dots resolved as far as the
// path exists.
std::string Canonical(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, failed);
  return failed ? path : canonical.string();
}

template <typename Container>
bool Holds(const Container& paths, const std::string& path) {
  if (paths.empty()) return false;
  const std::string wanted = Canonical(path);
  return std::any_of(paths.begin(), paths.end(),
                     [&](const auto& each) { return Canonical(each) == wanted; });
}

int Refused(int error) {
  errno = error;
  return -1;
}

}  // namespace

std::string FaultyFileSystem::PathOf(int fd) const {
  const auto found = open_.find(fd);
  return found == open_.end() ? std::string() : found->second.path;
}

bool FaultyFileSystem::Fails(const char* call, const std::string& path) {
  if (failing.empty()) return false;
  for (auto& [which, failure] : failing) {
    if (failure.times == 0 || which.first != call) continue;
    if (Canonical(which.second) != Canonical(path)) continue;
    if (failure.times > 0) --failure.times;
    errno = failure.error;
    return true;
  }
  return false;
}

bool FaultyFileSystem::InReadOnlyFolder(const std::string& path) const {
  return Holds(readOnlyFolders, std::filesystem::path(path).parent_path().string());
}

ssize_t FaultyFileSystem::Room(uint64_t position, size_t count) const {
  if (!fileSizeLimit) return static_cast<ssize_t>(count);
  if (position >= *fileSizeLimit && count > 0) return Refused(EFBIG);
  return static_cast<ssize_t>(std::min<uint64_t>(count, *fileSizeLimit - position));
}

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode) {
  if (Fails("Open", path)) return -1;
  struct stat info {};
  if ((flags & O_CREAT) != 0 && InReadOnlyFolder(path) && real_.StatPath(path, info, false) != 0) {
    return Refused(EACCES);
  }
  if ((flags & O_ACCMODE) != O_RDONLY && Holds(readOnlyFiles, path)) return Refused(EACCES);
  const int fd = real_.Open(path, flags, mode);
  if (fd >= 0) open_[fd] = OpenFile{path, (flags & O_APPEND) != 0};
  return fd;
}

int FaultyFileSystem::Close(int fd) {
  const std::string path = PathOf(fd);
  open_.erase(fd);
  const int closed = real_.Close(fd);
  return Fails("Close", path) ? -1 : closed;
}

ssize_t FaultyFileSystem::Write(int fd, const char* data, size_t count) {
  if (Fails("Write", PathOf(fd))) return -1;
  if (fileSizeLimit) {
    // An append goes to the end of the file, wherever the descriptor's offset is.
    struct stat info {};
    const auto found = open_.find(fd);
    const bool append = found != open_.end() && found->second.append;
    const off_t position = append && real_.Stat(fd, info) == 0 ? info.st_size : real_.Position(fd);
    const ssize_t room = Room(position < 0 ? 0 : static_cast<uint64_t>(position), count);
    if (room < 0) return -1;
    count = static_cast<size_t>(room);
  }
  return real_.Write(fd, data, count);
}

ssize_t FaultyFileSystem::WriteAt(int fd, const char* data, size_t count, uint64_t offset) {
  if (Fails("WriteAt", PathOf(fd))) return -1;
  const ssize_t room = Room(offset, count);
  if (room < 0) return -1;
  return real_.WriteAt(fd, data, static_cast<size_t>(room), offset);
}

int FaultyFileSystem::Sync(int fd) { return Fails("Sync", PathOf(fd)) ? -1 : real_.Sync(fd); }

int FaultyFileSystem::Truncate(int fd, uint64_t length) {
  if (Fails("Truncate", PathOf(fd))) return -1;
  if (fileSizeLimit && length > *fileSizeLimit) return Refused(EFBIG);
  return real_.Truncate(fd, length);
}

int FaultyFileSystem::SetOwner(int fd, uid_t owner, gid_t group) {
  return Fails("SetOwner", PathOf(fd)) ? -1 : real_.SetOwner(fd, owner, group);
}

int FaultyFileSystem::SetMode(int fd, mode_t mode) {
  return Fails("SetMode", PathOf(fd)) ? -1 : real_.SetMode(fd, mode);
}

int FaultyFileSystem::Lock(int fd, short type) {
  if (type != F_UNLCK && !lockedByOthers.empty()) {
    const std::string wanted = Canonical(PathOf(fd));
    for (const auto& [path, exclusive] : lockedByOthers) {
      if (Canonical(path) == wanted && (exclusive || type == F_WRLCK)) return Refused(EAGAIN);
    }
  }
  return real_.Lock(fd, type);
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to, bool mayReplace) {
  if (Fails("Rename", to) || Fails("Rename", from)) return -1;
  if (InReadOnlyFolder(from) || InReadOnlyFolder(to)) return Refused(EACCES);
  return real_.Rename(from, to, mayReplace);
}

int FaultyFileSystem::Link(const std::string& from, const std::string& to) {
  if (Fails("Link", to)) return -1;
  if (InReadOnlyFolder(to)) return Refused(EACCES);
  return real_.Link(from, to);
}

int FaultyFileSystem::Unlink(const std::string& path) {
  if (Fails("Unlink", path)) return -1;
  if (InReadOnlyFolder(path)) return Refused(EACCES);
  return real_.Unlink(path);
}

}  // namespace ringstay
