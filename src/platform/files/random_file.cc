// Random access to a file of records, its writes taken back when they fail, and its
// locks.
#include "platform/files/random_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/files/dos_files.h"

namespace ringstay {

FileStatus RandomFile::Open(const DosFiles& files, const std::string& hostPath) {
  if (!file_.Open(files.system(), hostPath, O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    return file_.Failure("open", errno);
  }
  return {};
}

FileStatus RandomFile::Size(uint64_t& size) const {
  struct stat info {};
  if (file_.Stat(info) != 0) return file_.Failure("stat", errno);
  size = static_cast<uint64_t>(info.st_size);
  return {};
}

FileStatus RandomFile::ReadAt(uint64_t offset, size_t count, std::string& bytes) const {
  bytes.resize(count);
  size_t have = 0;
  const FileStatus read = file_.ReadFullyAt(offset, bytes.data(), count, have);
  if (!read.ok()) {
    bytes.clear();
    return read;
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
  if (!file_.WriteAllAt(bytes.data(), bytes.size(), offset)) {
    error = errno;
    failedCall = "write";
  } else if (file_.Sync() != 0) {
    // The bytes may be in the file now and gone after a crash: they are taken back,
    // so that what the caller reports stays true either way.
    error = errno;
    failedCall = "sync";
  }
  if (failedCall == nullptr) return {};
  undo.unknown = !TakeBack(undo).ok();
  return file_.Failure(failedCall, error);
}

FileStatus RandomFile::WriteAt(uint64_t offset, const std::string& bytes) {
  WriteUndo undo;
  return WriteAt(offset, bytes, undo);
}

FileStatus RandomFile::TakeBack(const WriteUndo& undo) {
  if (file_.Truncate(undo.sizeBefore) != 0) return file_.Failure("truncate", errno);
  if (!file_.WriteAllAt(undo.replaced.data(), undo.replaced.size(), undo.offset)) {
    return file_.Failure("write", errno);
  }
  if (file_.Sync() != 0) return file_.Failure("sync", errno);
  return {};
}

FileStatus RandomFile::TryLock(bool exclusive, bool& held) {
  held = false;
  if (file_.Lock(static_cast<short>(exclusive ? F_WRLCK : F_RDLCK)) == 0) return {};
  if (errno != EACCES && errno != EAGAIN && errno != EINTR) return file_.Failure("lock", errno);
  held = true;
  return file_.Failure("lock", EWOULDBLOCK);
}

FileStatus RandomFile::Lock(bool exclusive, double seconds, const StopFlag* giveUp) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    bool held = false;
    const FileStatus tried = TryLock(exclusive, held);
    if (tried.ok() || !held) return tried;
    if (giveUp != nullptr && giveUp->raised) return file_.Failure("lock", EINTR);
    if (std::chrono::steady_clock::now() >= deadline) return tried;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

FileStatus RandomFile::Stamp(FileStamp& stamp) const {
  struct stat info {};
  if (file_.Stat(info) != 0) return file_.Failure("stat", errno);
  stamp = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
           static_cast<uint64_t>(info.st_size)};
  return {};
}

bool RandomFile::IsFileAt(const std::string& hostPath) const {
  struct stat open {};
  struct stat named {};
  return file_.isOpen() && file_.Stat(open) == 0 &&
         file_.system().StatPath(hostPath, named, true) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

void RandomFile::Unlock() {
  if (!file_.isOpen()) return;
  file_.Lock(F_UNLCK);
}

}  // namespace ringstay
