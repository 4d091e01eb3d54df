// A file layer that fails on request, preloaded into the built binary for the fault
// table (tests/e2e/test_fault_table.py). It counts, call by call, the write, pwrite,
// fsync, close, rename, link, unlink and truncate calls that concern a file of one
// folder (RINGSTAY_FAULT_DIR), and nothing else: the local screen's copy on standard
// output and the serial line make no count, so the n-th write of the folder's files
// is the same call in every run however the modem's words arrive.
//
//   RINGSTAY_FAULT_LOG  a file that gets "call number name" for each call counted, and
//                       "injected call number name" for each one made to fail
//   RINGSTAY_FAULT      "call:number[,call:number...]": those calls fail with EIO
//                       without being made (a close is made, then reports EIO, as
//                       Linux releases the descriptor whatever close returns)
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex lock;
bool inside = false;  // the shim's own calls are never counted

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The name of a file of the folder, "" for anything else.
std::string InFolder(std::string path) {
  const char* folder = Setting("RINGSTAY_FAULT_DIR");
  if (folder == nullptr || path.empty()) return {};
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return {};
    path = std::string(cwd) + "/" + path;
  }
  for (size_t at; (at = path.find("/./")) != std::string::npos;) path.erase(at, 2);
  const std::string prefix = std::string(folder) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return {};
  const std::string name = path.substr(prefix.size());
  return name.find('/') == std::string::npos ? name : std::string();
}

std::string OfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path - 1);
  if (length <= 0) return {};
  path[length] = '\0';
  // Sockets and pipes read as "socket:[n]", never as a path.
  return path[0] == '/' ? InFolder(path) : std::string();
}

void Note(const std::string& line) {
  const char* log = Setting("RINGSTAY_FAULT_LOG");
  if (log == nullptr) return;
  static auto realWrite = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (realWrite(fd, text.data(), text.size()) < 0) {
    // The log is the test's; nothing to do here.
  }
  static auto realClose = Real<int (*)(int)>("close");
  realClose(fd);
}

// Counts a call on `name` (a file of the folder, else nothing is counted) and tells
// whether it is one to fail.
bool Fails(const char* call, const std::string& name) {
  if (name.empty()) return false;
  static std::map<std::string, int> counts;
  const int number = ++counts[call];
  const std::string entry = std::string(call) + " " + std::to_string(number) + " " + name;
  Note(entry);
  const char* faults = Setting("RINGSTAY_FAULT");
  if (faults == nullptr) return false;
  const std::string wanted = std::string(call) + ":" + std::to_string(number);
  const std::string list = std::string(",") + faults + ",";
  if (list.find("," + wanted + ",") == std::string::npos) return false;
  Note("injected " + entry);
  return true;
}

// Marks the shim's own work, so that the calls it makes itself pass straight on.
class Inside {
 public:
  Inside() : was_(inside) { inside = true; }
  ~Inside() { inside = was_; }
  bool nested() const { return was_; }

 private:
  bool was_;
};

bool FailsForDescriptor(const char* call, int fd) {
  std::lock_guard<std::mutex> guard(lock);
  Inside in;
  if (in.nested()) return false;
  return Fails(call, OfDescriptor(fd));
}

bool FailsForPaths(const char* call, const char* first, const char* second) {
  std::lock_guard<std::mutex> guard(lock);
  Inside in;
  if (in.nested()) return false;
  // A rename or a link is named by the file it makes, or else by the one it takes.
  std::string name = second != nullptr ? InFolder(second) : std::string();
  if (name.empty() && first != nullptr) name = InFolder(first);
  return Fails(call, name);
}

template <typename Result>
Result Refused() {
  errno = EIO;
  return static_cast<Result>(-1);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd > 2 && FailsForDescriptor("write", fd)) return Refused<ssize_t>();
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  if (FailsForDescriptor("pwrite64", fd)) return Refused<ssize_t>();
  return real(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  if (FailsForDescriptor("pwrite64", fd)) return Refused<ssize_t>();
  return real(fd, data, size, offset);
}

int fsync(int fd) {
  static auto real = Real<int (*)(int)>("fsync");
  if (FailsForDescriptor("fsync", fd)) return Refused<int>();
  return real(fd);
}

int ftruncate(int fd, off_t length) {
  static auto real = Real<int (*)(int, off_t)>("ftruncate");
  if (FailsForDescriptor("ftruncate", fd)) return Refused<int>();
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  static auto real = Real<int (*)(int, off64_t)>("ftruncate64");
  if (FailsForDescriptor("ftruncate", fd)) return Refused<int>();
  return real(fd, length);
}

int close(int fd) {
  static auto real = Real<int (*)(int)>("close");
  const bool fails = FailsForDescriptor("close", fd);
  const int result = real(fd);
  return fails ? Refused<int>() : result;
}

int rename(const char* from, const char* to) {
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  if (FailsForPaths("rename", from, to)) return Refused<int>();
  return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  static auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (FailsForPaths("rename", from, to)) return Refused<int>();
  return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  static auto real = Real<int (*)(const char*, const char*)>("link");
  if (FailsForPaths("link", from, to)) return Refused<int>();
  return real(from, to);
}

int unlink(const char* path) {
  static auto real = Real<int (*)(const char*)>("unlink");
  if (FailsForPaths("unlink", path, nullptr)) return Refused<int>();
  return real(path);
}

}  // extern "C"
