// Temporary files beside the file they are for.
#include "platform/files/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <string_view>
#include <vector>

#include "platform/files/file_paths.h"

namespace ringstay {

namespace {

constexpr char kSaveMark[] = ".ringstay-save-";
constexpr size_t kSuffixLength = 6;
constexpr size_t kLongestStem = 200;  // so that the temporary name still fits the folder
// A save takes milliseconds; a temporary file this old was left by a killed one. Long,
// because nodes on other hosts may keep a clock that is somewhat off.
constexpr time_t kStaleSeconds = 600;

std::string TemporaryStem(const std::string& path) {
  return BaseNameOf(path).substr(0, kLongestStem) + kSaveMark;
}

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (size_t i = 0; i < kSuffixLength; ++i)
    suffix += kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

bool CreateTemporaryBeside(FileSystem& system, const std::string& path, std::string& temporary,
                           FileDescriptor& file) {
  const std::string stem = FolderOf(path) + "/" + TemporaryStem(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + RandomSuffix();
    if (file.Open(system, temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void RemoveTemporary(FileSystem& system, const std::string& temporary) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (system.Unlink(temporary) == 0 || errno == ENOENT) return;
  }
}

void RemoveStaleTemporaryFiles(FileSystem& system, const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string stem = TemporaryStem(path);
  std::vector<std::string> names;
  if (system.ListFolder(folder, names) != 0) return;
  struct stat target {};
  const bool targetExists = system.StatPath(path, target, true) == 0;
  const time_t now = ::time(nullptr);
  for (const std::string_view name : names) {
    if (name.size() != stem.size() + kSuffixLength || !name.starts_with(stem)) continue;
    const std::string full = folder + "/" + std::string(name);
    struct stat info {};
    if (system.StatPath(full, info, false) != 0 || !S_ISREG(info.st_mode)) continue;
    const bool linkOfTarget =
        targetExists && info.st_dev == target.st_dev && info.st_ino == target.st_ino;
    if (linkOfTarget || now - info.st_mtime >= kStaleSeconds) system.Unlink(full);
  }
}

}  // namespace ringstay
