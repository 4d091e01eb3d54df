// A full disk for the length of a scope: the file-size limit, which (unlike a read-only
// folder) binds root too. A write past the limit fails, or is cut short, as on a disk
// that has run out of room. For the tests of the real file layer; the others fill the
// fake file system instead (FaultyFileSystem::fileSizeLimit).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace ringstay {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace ringstay
