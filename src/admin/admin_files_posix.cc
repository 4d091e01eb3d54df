// POSIX implementation of the operator tools' file operations.
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "admin/admin_files.h"
#include "platform/files/random_file.h"

namespace ringstay {

namespace {

// The same file: one device, one inode.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Linux numbers the pseudo-terminal ends 136 to 143 (and 3 for the old BSD kind).
bool IsPseudoTerminalMajor(unsigned int number) {
  return (number >= 136 && number <= 143) || number == 3;
}

// Why this user may not do `mode` to `path`, or "" when it may; the effective ids count,
// as for an open.
std::string AccessError(const std::string& path, int mode) {
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return {};
  return std::strerror(errno);
}

// Whether this user may give a file it makes the group `gid`: its own group, one of its
// others, or any group as root.
bool MayUseGroup(gid_t gid) {
  if (::geteuid() == 0 || ::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return true;
  }
  return false;
}

}  // namespace

WriteAccess ProbeWriteAccess(const std::string& hostPath) {
  WriteAccess access;
  struct stat file {};
  access.exists = ::lstat(hostPath.c_str(), &file) == 0;
  std::string path = hostPath;
  if (access.exists) {
    // A link is written through: the file it names, in that file's folder, counts.
    if (char* real = ::realpath(hostPath.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
    access.exists = ::stat(path.c_str(), &file) == 0;
  }
  const size_t slash = path.find_last_of('/');
  access.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat folder {};
  if (::stat(access.folder.c_str(), &folder) != 0) {
    access.folderError = std::strerror(errno);
  } else if (!S_ISDIR(folder.st_mode)) {
    access.folderError = std::strerror(ENOTDIR);
  } else {
    access.folderError = AccessError(access.folder, W_OK | X_OK);
  }
  if (!access.exists) return access;
  access.fileError = S_ISDIR(file.st_mode) ? std::strerror(EISDIR) : AccessError(path, W_OK);
  access.readError = S_ISDIR(file.st_mode) ? std::strerror(EISDIR) : AccessError(path, R_OK);
  const uid_t user = ::geteuid();
  // The temporary file gets this user and the group a new file gets in the folder; the
  // save gives it the file's owner and group, which only the owner (or root) may.
  const gid_t newGroup = (folder.st_mode & S_ISGID) != 0 ? folder.st_gid : ::getegid();
  const bool mayGiveOwner = user == 0 || file.st_uid == user;
  const bool mayGiveGroup = file.st_gid == newGroup || MayUseGroup(file.st_gid);
  // (The owner may also replace it in a folder with the sticky bit.)
  access.replaceable = S_ISREG(file.st_mode) && file.st_nlink == 1 && access.folderError.empty() &&
                       mayGiveOwner && mayGiveGroup;
  return access;
}

std::string CurrentUser() {
  const uid_t user = ::geteuid();
  const passwd* entry = ::getpwuid(user);
  const std::string uid = "uid " + std::to_string(user);
  return entry != nullptr ? std::string(entry->pw_name) + " (" + uid + ")" : uid;
}

FileStatus OpenLockedExclusive(const DosFiles& files, const std::string& hostPath, double seconds,
                               RandomFile& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    struct stat before {};
    const bool existed = ::stat(hostPath.c_str(), &before) == 0;
    const FileStatus opened = file.Open(files, hostPath);
    if (!opened.ok()) return opened;
    if (!existed) {
      // Just created: take it again by name so that `before` identifies it.
      file.Close();
      continue;
    }
    const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
    const FileStatus locked = file.Lock(true, left.count() > 0 ? left.count() : 0);
    if (!locked.ok()) {
      file.Close();
      return locked;
    }
    struct stat after {};
    if (::stat(hostPath.c_str(), &after) == 0 && SameFile(before, after)) return {};
    // Another tool replaced the file while this one waited: the lock is on the old one.
    file.Unlock();
    file.Close();
    if (std::chrono::steady_clock::now() >= deadline)
      return FileFailure(hostPath, "lock", EWOULDBLOCK);
  }
}

DeviceProbe ProbeDevice(const std::string& hostPath) {
  DeviceProbe probe;
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    probe.status = FileFailure(hostPath, "open", errno);
    return probe;
  }
  struct stat device {};
  int lines = 0;
  if (!::isatty(fd)) {
    probe.kind = DeviceKind::kNotTerminal;
  } else if (::fstat(fd, &device) == 0 && S_ISCHR(device.st_mode) &&
             IsPseudoTerminalMajor(major(device.st_rdev))) {
    probe.kind = DeviceKind::kPseudoTerminal;
  } else if (::ioctl(fd, TIOCMGET, &lines) == 0) {
    probe.kind = DeviceKind::kModemLines;
  } else {
    probe.kind = DeviceKind::kNoModemLines;
  }
  ::close(fd);
  return probe;
}

bool IsExecutableFile(const std::string& hostPath) {
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(hostPath.c_str(), X_OK) == 0;
}

}  // namespace ringstay
