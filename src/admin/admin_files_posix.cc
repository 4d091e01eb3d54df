// POSIX implementation of the operator tools' file operations.
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "admin/admin_files.h"

namespace ringstay {

namespace {

FileStatus Failure(const std::string& path, const char* call, int error) {
  return FileStatus{path + ": " + call + ": " + std::strerror(error)};
}

// The same file: one device, one inode.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Linux numbers the pseudo-terminal ends 136 to 143 (and 3 for the old BSD kind).
bool IsPseudoTerminalMajor(unsigned int number) {
  return (number >= 136 && number <= 143) || number == 3;
}

}  // namespace

FileStatus OpenLockedExclusive(const std::string& hostPath, double seconds, RandomFile& file) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    struct stat before {};
    const bool existed = ::stat(hostPath.c_str(), &before) == 0;
    const FileStatus opened = file.Open(hostPath);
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
    if (std::chrono::steady_clock::now() >= deadline) return Failure(hostPath, "lock", EWOULDBLOCK);
  }
}

DeviceProbe ProbeDevice(const std::string& hostPath) {
  DeviceProbe probe;
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    probe.status = Failure(hostPath, "open", errno);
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
