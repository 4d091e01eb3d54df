// POSIX implementation of the DOS-style file layer.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_block.h"

namespace ringstay {

namespace {

FileStatus Failure(const std::string& path, const char* call, int error) {
  return FileStatus{path + ": " + call + ": " + std::strerror(error)};
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Writes all of `data`, through partial writes and EINTR.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool PwriteAll(int fd, const char* data, size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
    offset += written;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string DosFiles::HostPath(const std::string& name) const {
  std::string written = name;
  if (!written.empty() && written[0] != '/' && !base_.empty()) written = base_ + "/" + written;
  if (written.empty() || PathExists(written)) return written;

  // Component by component: exact when present, else the one case-insensitive match.
  std::string resolved;
  size_t start = 0;
  if (written[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= written.size()) {
    size_t end = written.find('/', start);
    if (end == std::string::npos) end = written.size();
    const std::string component = written.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string candidate = resolved.empty()         ? component
                            : resolved.back() == '/' ? resolved + component
                                                     : resolved + "/" + component;
    if (!PathExists(candidate) && component != "." && component != "..") {
      const std::string folder = resolved.empty() ? "." : resolved;
      const std::string match = names_.Match(folder, component);
      if (match.empty()) return written;
      candidate = resolved.empty()         ? match
                  : resolved.back() == '/' ? resolved + match
                                           : resolved + "/" + match;
    }
    resolved = candidate;
  }
  return resolved;
}

bool DosFiles::Exists(const std::string& name) const {
  const std::string path = HostPath(name);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  const bool isFolder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  return !isFolder;
}

// --- TextReader -------------------------------------------------------------

TextReader::TextReader(TextReader&& other) noexcept { *this = std::move(other); }

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    position_ = other.position_;
    searched_ = other.searched_;
    ended_ = other.ended_;
    status_ = std::move(other.status_);
  }
  return *this;
}

FileStatus TextReader::Open(const std::string& hostPath) {
  Close();
  path_ = hostPath;
  buffer_.clear();
  position_ = 0;
  searched_ = 0;
  ended_ = false;
  status_ = {};
  fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return status_ = Failure(hostPath, "open", errno);
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    Close();
    return status_ = Failure(hostPath, "open", EISDIR);
  }
  return status_;
}

bool TextReader::Fill() {
  if (ended_ || fd_ < 0) return false;
  buffer_.erase(0, position_);
  searched_ = searched_ > position_ ? searched_ - position_ : 0;
  position_ = 0;
  char block[kReadBlock];
  for (;;) {
    const ssize_t got = ::read(fd_, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      status_ = Failure(path_, "read", errno);
      ended_ = true;
      return false;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    std::string_view data(block, static_cast<size_t>(got));
    const size_t ctrlZ = data.find('\x1a');
    if (ctrlZ != std::string_view::npos) {
      data = data.substr(0, ctrlZ);
      ended_ = true;
    }
    Append(data);
    return true;
  }
}

void TextReader::Append(std::string_view data) {
  // Whoever fills has found no line end in what is held, except perhaps a CR as its last
  // byte: all that is held is the line still open, unless that CR has just ended it.
  const bool lineEnded = !buffer_.empty() && (buffer_.back() == '\r' || buffer_.back() == '\n');
  const size_t open = lineEnded ? 0 : buffer_.size();
  const size_t end = data.find_first_of("\r\n");
  const size_t continuing = end == std::string_view::npos ? data.size() : end;
  const size_t room = open < kLongestTextLine ? kLongestTextLine - open : 0;
  buffer_.append(data.substr(0, std::min(continuing, room)));
  // A line that starts in this block and ends in it is shorter than the block, so only
  // the line left open at its end can grow past the limit, at the next fill.
  if (end != std::string_view::npos) buffer_.append(data.substr(end));
}

bool TextReader::NextLine(std::string& line) {
  for (;;) {
    // Only what has not been looked at yet is searched: a long line costs one pass.
    const size_t end = buffer_.find_first_of("\r\n", std::max(position_, searched_));
    if (end != std::string::npos) {
      // A CR at the end of the block may be the first half of a CR LF. The fill moves
      // the held text to the front of the buffer even when the file has ended, so the
      // line end is looked for again.
      if (buffer_[end] == '\r' && end + 1 == buffer_.size() && !ended_) {
        searched_ = end;
        if (!Fill()) ended_ = true;
        continue;
      }
      const size_t lineStart = position_;
      line.assign(buffer_, lineStart, end - lineStart);
      position_ = end + 1;
      if (buffer_[end] == '\r' && position_ < buffer_.size() && buffer_[position_] == '\n') {
        ++position_;
      }
      searched_ = position_;
      return true;
    }
    searched_ = buffer_.size();
    if (!ended_ && Fill()) continue;
    if (position_ < buffer_.size()) {
      line.assign(buffer_, position_, std::string::npos);
      position_ = buffer_.size();
      searched_ = position_;
      return true;
    }
    return false;
  }
}

bool TextReader::NextLines(std::string_view& lines) {
  for (;;) {
    const std::string_view held = std::string_view(buffer_).substr(position_);
    if (ended_) {
      if (held.empty()) return false;
      lines = held;
      position_ = buffer_.size();
      searched_ = position_;
      return true;
    }
    // A CR at the very end may be the first half of a CR LF still to be read. What was
    // searched before holds no line end, so only the rest is looked at.
    const size_t limit = !held.empty() && held.back() == '\r' ? buffer_.size() - 1 : buffer_.size();
    const size_t from = std::max(position_, searched_);
    const size_t found =
        limit > from ? std::string_view(buffer_).substr(from, limit - from).find_last_of("\r\n")
                     : std::string_view::npos;
    if (found != std::string_view::npos) {
      const size_t lastEnd = from + found;
      lines = std::string_view(buffer_).substr(position_, lastEnd + 1 - position_);
      position_ = lastEnd + 1;
      searched_ = position_;
      return true;
    }
    searched_ = std::max(from, limit);
    // At the end of the file (or a closed one) the rest is the last line.
    if (!Fill()) ended_ = true;
  }
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// --- whole-file operations ---------------------------------------------------

FileStatus ReadFilePrefix(const std::string& hostPath, size_t count, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure(hostPath, "open", errno);
  bytes.resize(count);
  size_t have = 0;
  while (have < count) {
    const ssize_t got = ::read(fd, bytes.data() + have, count - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      bytes.clear();
      return Failure(hostPath, "read", error);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  ::close(fd);
  return {};
}

namespace {

// A temporary file is named after the file it is for, so that one left behind by a
// killed save tells a sysop what it is: "EXITINFO.BBS.ringstay-save-k3x9qa".
constexpr char kSaveMark[] = ".ringstay-save-";
constexpr size_t kSuffixLength = 6;
constexpr size_t kLongestStem = 200;  // so that the temporary name still fits the folder
// A save takes milliseconds; a temporary file this old was left by a killed one. Long,
// because nodes on other hosts may keep a clock that is somewhat off.
constexpr time_t kStaleSeconds = 600;

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// Creates a new temporary file in the folder of `path`, with the mode that any new file
// gets there: 0666 less the umask.
int CreateTemporaryBeside(const std::string& path, std::string& temporary) {
  const std::string stem = FolderOf(path) + "/" + TemporaryStem(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = stem + RandomSuffix();
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes a temporary file. An unlink that fails (EINTR, a passing I/O error) is tried
// again, so that the file does not stay beside the one it was for.
void RemoveTemporary(const std::string& temporary) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::unlink(temporary.c_str()) == 0 || errno == ENOENT) return;
  }
}

// Removes the temporary files that killed saves of `path` left beside it, once no save
// can still be writing them. One that is a second link to the file itself is the
// remains of a creation whose last unlink failed: it is finished, and every append to
// the file refreshes its time, so it is removed whatever its age (another process's
// creation that has just linked its own finds it gone, which is all it wanted).
void RemoveStaleTemporaryFiles(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string stem = TemporaryStem(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  struct stat target {};
  const bool targetExists = ::stat(path.c_str(), &target) == 0;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != stem.size() + kSuffixLength || !name.starts_with(stem)) continue;
    const std::string full = folder + "/" + std::string(name);
    struct stat info {};
    if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    const bool linkOfTarget =
        targetExists && info.st_dev == target.st_dev && info.st_ino == target.st_ino;
    if (linkOfTarget || now - info.st_mtime >= kStaleSeconds) ::unlink(full.c_str());
  }
  ::closedir(dir);
}

// The file that a name stands for, symbolic links followed: a node's EXITINFO.BBS that
// links to the BBS's own file is written through, not turned into a file of its own.
std::string RealFileOf(const std::string& hostPath) {
  char* real = ::realpath(hostPath.c_str(), nullptr);
  if (real == nullptr) return hostPath;
  std::string path = real;
  std::free(real);
  return path;
}

bool MayNotReplace(int error) { return error == EACCES || error == EPERM; }

// For a file that cannot be replaced by another: the new content is written over the
// old and synced. A write that fails part-way puts the old content back, so the file
// is still whole, old or new.
FileStatus WriteInPlace(const std::string& path, const std::string& hostPath,
                        const std::string& bytes) {
  std::string old;
  const FileStatus read = ReadWholeFile(path, old);
  if (!read.ok()) return read;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return Failure(hostPath, "open", errno);
  int error = 0;
  const char* failedCall = nullptr;
  if (!PwriteAll(fd, bytes.data(), bytes.size(), 0)) {
    error = errno;
    failedCall = "write";
  } else if (old.size() > bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    error = errno;
    failedCall = "truncate";
  } else if (::fsync(fd) != 0) {
    error = errno;
    failedCall = "sync";
  }
  if (failedCall != nullptr) {
    if (!PwriteAll(fd, old.data(), old.size(), 0) ||
        ::ftruncate(fd, static_cast<off_t>(old.size())) != 0 || ::fsync(fd) != 0) {
      // Nothing more can be done; the error below reports the failed write.
    }
  }
  // A close that fails after the write and the sync did is no failure of the write:
  // the new content is on disk, and that is what the caller must hear.
  ::close(fd);
  return failedCall == nullptr ? FileStatus{} : Failure(hostPath, failedCall, error);
}

}  // namespace

FileStatus WriteFileAtomically(const std::string& hostPath, const std::string& bytes,
                               bool mayReplace) {
  struct stat info {};
  const bool existed = ::stat(hostPath.c_str(), &info) == 0;
  if (existed && !mayReplace) return Failure(hostPath, "create", EEXIST);
  // A device or a folder under the name is never replaced by a file.
  if (existed && !S_ISREG(info.st_mode)) return FileStatus{hostPath + ": not a regular file"};
  const std::string path = existed ? RealFileOf(hostPath) : hostPath;
  RemoveStaleTemporaryFiles(path);
  // A rename would part the names of a file with several hard links.
  if (existed && info.st_nlink > 1) return WriteInPlace(path, hostPath, bytes);

  std::string temporary;
  const int fd = CreateTemporaryBeside(path, temporary);
  if (fd < 0) {
    const int error = errno;
    if (existed && MayNotReplace(error)) return WriteInPlace(path, hostPath, bytes);
    return Failure(hostPath, "create temporary file", error);
  }

  int error = 0;
  const char* failedCall = nullptr;
  bool inPlace = false;
  struct stat made {};
  // The owner before the mode: a chown clears the set-id bits that the mode restores.
  if (!WriteAll(fd, bytes.data(), bytes.size())) {
    error = errno;
    failedCall = "write";
  } else if (existed && ::fstat(fd, &made) == 0 &&
             (made.st_uid != info.st_uid || made.st_gid != info.st_gid) &&
             ::fchown(fd, info.st_uid, info.st_gid) != 0) {
    // The file belongs to another user (the BBS's) that this one cannot give a file to.
    error = errno;
    failedCall = "chown";
    inPlace = MayNotReplace(error);
  } else if (existed && ::fchmod(fd, info.st_mode & 07777) != 0) {
    error = errno;
    failedCall = "chmod";
  } else if (::fsync(fd) != 0) {
    error = errno;
    failedCall = "sync";
  }
  if (::close(fd) != 0 && failedCall == nullptr) {
    error = errno;
    failedCall = "close";
  }
  if (failedCall == nullptr) {
    // Without replacement the check above could race with another writer; the
    // no-replace rename settles it.
    const int renamed = mayReplace ? ::rename(temporary.c_str(), path.c_str())
                                   : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
                                                 path.c_str(), RENAME_NOREPLACE);
    if (renamed != 0) {
      error = errno;
      failedCall = mayReplace || error != EEXIST ? "rename" : "create";
      // A folder with the sticky bit lets only the file's owner replace it.
      inPlace = existed && MayNotReplace(error);
    }
  }
  if (failedCall != nullptr) {
    RemoveTemporary(temporary);
    if (inPlace) return WriteInPlace(path, hostPath, bytes);
    return Failure(hostPath, failedCall, error);
  }
  SyncFolder(path);
  return {};
}

FileStatus ReadWholeFile(const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure(hostPath, "open", errno);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Failure(hostPath, "open", EISDIR);
  }
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      bytes.clear();
      return Failure(hostPath, "read", error);
    }
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return {};
}

FileStatus ReplaceFilePrefix(const std::string& hostPath, const std::string& bytes) {
  std::string old;
  const FileStatus read = ReadWholeFile(hostPath, old);
  if (!read.ok()) return read;
  std::string content = bytes;
  if (old.size() > bytes.size()) content.append(old, bytes.size(), std::string::npos);

  return WriteFileAtomically(hostPath, content, true);
}

namespace {

// One append-mode write of `text` to `fd`. A short write (a full disk, the file-size
// limit) is cut back off the end, as long as the cut cannot reach another process's
// line: with O_APPEND the offset after the write is the end of this write's bytes, so
// the cut is made only when the file still ends there.
FileStatus AppendOnce(int fd, const std::string& hostPath, const std::string& text) {
  if (text.empty()) return {};
  ssize_t written;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return Failure(hostPath, "write", errno);
  if (static_cast<size_t>(written) == text.size()) return {};
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  struct stat info {};
  if (end >= written && ::fstat(fd, &info) == 0 && info.st_size == end) {
    if (::ftruncate(fd, end - written) != 0) {
      // Nothing more can be done; the error below reports the short write.
    }
  }
  return Failure(hostPath, "write", ENOSPC);
}

}  // namespace

namespace {

// Creates `hostPath` holding `content` in one step: the content goes to a temporary
// file that is then linked into place, so no other process ever sees the new file
// without its first lines. False when the name exists already (or links are not
// supported there); `status` then says nothing went wrong.
bool CreateWhole(const std::string& hostPath, const std::string& content, FileStatus& status) {
  RemoveStaleTemporaryFiles(hostPath);
  std::string temporary;
  const int fd = CreateTemporaryBeside(hostPath, temporary);
  if (fd < 0) return false;
  bool created = false;
  const bool written = WriteAll(fd, content.data(), content.size());
  if (::close(fd) == 0 && written) {
    if (::link(temporary.c_str(), hostPath.c_str()) == 0) {
      created = true;
    } else if (errno != EEXIST && errno != EPERM && errno != ENOTSUP) {
      status = Failure(hostPath, "create", errno);
      created = true;  // nothing more to try
    }
  }
  RemoveTemporary(temporary);
  return created;
}

}  // namespace

FileStatus AppendToFile(const std::string& hostPath, const std::string& text,
                        const std::string& firstLines) {
  if (!firstLines.empty() && !PathExists(hostPath)) {
    FileStatus status;
    if (CreateWhole(hostPath, firstLines + text, status)) return status;
  }
  // O_EXCL tells which of several processes creating the file at once made it, where
  // the file could not be created whole.
  int fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const bool created = fd >= 0;
  if (!created && errno == EEXIST) fd = ::open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return Failure(hostPath, "open", errno);
  FileStatus status = AppendOnce(fd, hostPath, created ? firstLines + text : text);
  // A second link is what a creation leaves when the unlink of its temporary file
  // failed for good; the appends keep its time fresh, so it is looked for here.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_nlink > 1) RemoveStaleTemporaryFiles(hostPath);
  if (::close(fd) != 0 && status.ok()) status = Failure(hostPath, "close", errno);
  return status;
}

// --- RandomFile ---------------------------------------------------------------

RandomFile::RandomFile(RandomFile&& other) noexcept { *this = std::move(other); }

RandomFile& RandomFile::operator=(RandomFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    path_ = std::move(other.path_);
  }
  return *this;
}

FileStatus RandomFile::Open(const std::string& hostPath) {
  Close();
  path_ = hostPath;
  fd_ = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return Failure(hostPath, "open", errno);
  return {};
}

FileStatus RandomFile::Size(uint64_t& size) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Failure(path_, "stat", errno);
  size = static_cast<uint64_t>(info.st_size);
  return {};
}

FileStatus RandomFile::ReadAt(uint64_t offset, size_t count, std::string& bytes) const {
  bytes.resize(count);
  size_t have = 0;
  while (have < count) {
    const ssize_t got =
        ::pread(fd_, bytes.data() + have, count - have, static_cast<off_t>(offset + have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.clear();
      return Failure(path_, "read", errno);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  return {};
}

FileStatus RandomFile::WriteAt(uint64_t offset, const std::string& bytes, WriteUndo& undo) {
  undo = WriteUndo{};
  undo.offset = offset;
  FileStatus status = Size(undo.sizeBefore);
  if (!status.ok()) return status;
  // What the write replaces (a trailing partial record, say), so that it can be undone.
  if (offset < undo.sizeBefore) {
    const uint64_t overlap = std::min<uint64_t>(bytes.size(), undo.sizeBefore - offset);
    status = ReadAt(offset, static_cast<size_t>(overlap), undo.replaced);
    if (!status.ok()) return status;
  }
  const char* failedCall = nullptr;
  int error = 0;
  if (!PwriteAll(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset))) {
    error = errno;
    failedCall = "write";
  } else if (::fsync(fd_) != 0) {
    // The bytes may be in the file now and gone after a crash: they are taken back,
    // so that what the caller reports stays true either way.
    error = errno;
    failedCall = "sync";
  }
  if (failedCall == nullptr) return {};
  undo.unknown = !TakeBack(undo).ok();
  return Failure(path_, failedCall, error);
}

FileStatus RandomFile::WriteAt(uint64_t offset, const std::string& bytes) {
  WriteUndo undo;
  return WriteAt(offset, bytes, undo);
}

FileStatus RandomFile::TakeBack(const WriteUndo& undo) {
  if (::ftruncate(fd_, static_cast<off_t>(undo.sizeBefore)) != 0) {
    return Failure(path_, "truncate", errno);
  }
  if (!PwriteAll(fd_, undo.replaced.data(), undo.replaced.size(),
                 static_cast<off_t>(undo.offset))) {
    return Failure(path_, "write", errno);
  }
  if (::fsync(fd_) != 0) return Failure(path_, "sync", errno);
  return {};
}

FileStatus RandomFile::TryLock(bool exclusive, bool& held) {
  struct flock lock {};
  lock.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
  lock.l_whence = SEEK_SET;
  held = false;
  if (::fcntl(fd_, F_SETLK, &lock) == 0) return {};
  if (errno != EACCES && errno != EAGAIN && errno != EINTR) return Failure(path_, "lock", errno);
  held = true;
  return Failure(path_, "lock", EWOULDBLOCK);
}

FileStatus RandomFile::Lock(bool exclusive, double seconds, const StopFlag* giveUp) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    bool held = false;
    const FileStatus tried = TryLock(exclusive, held);
    if (tried.ok() || !held) return tried;
    if (giveUp != nullptr && giveUp->raised) return Failure(path_, "lock", EINTR);
    if (std::chrono::steady_clock::now() >= deadline) return tried;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

FileStatus RandomFile::ReadInto(uint64_t offset, char* into, size_t count, size_t& got) const {
  return ReadFullyAt(fd_, path_, offset, into, count, got);
}

FileStatus RandomFile::Stamp(FileStamp& stamp) const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Failure(path_, "stat", errno);
  stamp = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
           static_cast<uint64_t>(info.st_size)};
  return {};
}

bool RandomFile::IsFileAt(const std::string& hostPath) const {
  struct stat open {};
  struct stat named {};
  return fd_ >= 0 && ::fstat(fd_, &open) == 0 && ::stat(hostPath.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void RandomFile::Unlock() {
  if (fd_ < 0) return;
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  ::fcntl(fd_, F_SETLK, &lock);
}

void RandomFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace ringstay
