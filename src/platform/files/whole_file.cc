// Whole-file reads, and replacement through a temporary file or in place.
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/file_paths.h"
#include "platform/files/temporary_files.h"

namespace ringstay {

namespace {

void SyncFolder(FileSystem& system, const std::string& path) {
  FileDescriptor folder;
  if (!folder.Open(system, FolderOf(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) return;
  folder.Sync();
  folder.Close();
}

// The file that a name stands for, symbolic links followed: a node's EXITINFO.BBS that
// links to the BBS's own file is written through, not turned into a file of its own.
std::string RealFileOf(FileSystem& system, const std::string& hostPath) {
  const std::string real = system.RealPath(hostPath);
  return real.empty() ? hostPath : real;
}

bool MayNotReplace(int error) { return error == EACCES || error == EPERM; }

// A step of a replacement that failed: the call and its error, and whether the file may
// still be written in place (this user may write it but not replace it).
struct Failed {
  const char* call = nullptr;
  int error = 0;
  bool inPlace = false;
  explicit operator bool() const { return call != nullptr; }
};

// Fills the temporary file with `bytes`, gives it the owner and mode of the file it
// replaces (`old`, none for a new file), syncs and closes it.
Failed FillTemporary(FileDescriptor& file, const std::string& bytes, const struct stat* old) {
  Failed failed;
  struct stat made {};
  // The owner before the mode: a chown clears the set-id bits that the mode restores.
  if (!file.WriteAll(bytes.data(), bytes.size())) {
    failed = {"write", errno};
  } else if (old != nullptr && file.Stat(made) == 0 &&
             (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
             file.SetOwner(old->st_uid, old->st_gid) != 0) {
    // The file belongs to another user (the BBS's) that this one cannot give a file to.
    failed = {"chown", errno, MayNotReplace(errno)};
  } else if (old != nullptr && file.SetMode(old->st_mode & 07777) != 0) {
    failed = {"chmod", errno};
  } else if (file.Sync() != 0) {
    failed = {"sync", errno};
  }
  if (file.Close() != 0 && !failed) failed = {"close", errno};
  return failed;
}

// Renames the filled temporary file over `path`; without `mayReplace`, only where no
// file is. The check before the temporary file was made could race with another
// writer; the no-replace rename settles it.
Failed RenameOver(FileSystem& system, const std::string& temporary, const std::string& path,
                  bool mayReplace, bool existed) {
  if (system.Rename(temporary, path, mayReplace) == 0) return {};
  const int error = errno;
  // A folder with the sticky bit lets only the file's owner replace it.
  return {mayReplace || error != EEXIST ? "rename" : "create", error,
          existed && MayNotReplace(error)};
}

// For a file that cannot be replaced by another: the new content is written over the
// old and synced. A write that fails part-way puts the old content back, so the file
// is still whole, old or new.
FileStatus WriteInPlace(const DosFiles& files, const std::string& path, const std::string& hostPath,
                        const std::string& bytes) {
  std::string old;
  const FileStatus read = ReadWholeFile(files, path, old);
  if (!read.ok()) return read;
  FileDescriptor file;
  if (!file.Open(files.system(), path, O_WRONLY | O_CLOEXEC))
    return FileFailure(hostPath, "open", errno);
  int error = 0;
  const char* failedCall = nullptr;
  if (!file.WriteAllAt(bytes.data(), bytes.size(), 0)) {
    error = errno;
    failedCall = "write";
  } else if (old.size() > bytes.size() && file.Truncate(bytes.size()) != 0) {
    error = errno;
    failedCall = "truncate";
  } else if (file.Sync() != 0) {
    error = errno;
    failedCall = "sync";
  }
  if (failedCall != nullptr) {
    if (!file.WriteAllAt(old.data(), old.size(), 0) || file.Truncate(old.size()) != 0 ||
        file.Sync() != 0) {
      // Nothing more can be done; the error below reports the failed write.
    }
  }
  // A close that fails after the write and the sync did is no failure of the write:
  // the new content is on disk, and that is what the caller must hear.
  file.Close();
  return failedCall == nullptr ? FileStatus{} : FileFailure(hostPath, failedCall, error);
}

}  // namespace

FileStatus ReadFilePrefix(const DosFiles& files, const std::string& hostPath, size_t count,
                          std::string& bytes) {
  bytes.clear();
  FileDescriptor file;
  if (!file.Open(files.system(), hostPath, O_RDONLY | O_CLOEXEC)) {
    return FileFailure(hostPath, "open", errno);
  }
  bytes.resize(count);
  size_t have = 0;
  while (have < count) {
    const ssize_t got = file.Read(bytes.data() + have, count - have);
    if (got < 0) {
      const int error = errno;
      file.Close();
      bytes.clear();
      return FileFailure(hostPath, "read", error);
    }
    if (got == 0) break;
    have += static_cast<size_t>(got);
  }
  bytes.resize(have);
  file.Close();
  return {};
}

FileStatus ReadWholeFile(const DosFiles& files, const std::string& hostPath, std::string& bytes) {
  bytes.clear();
  FileDescriptor file;
  if (!file.Open(files.system(), hostPath, O_RDONLY | O_CLOEXEC)) {
    return FileFailure(hostPath, "open", errno);
  }
  struct stat info {};
  if (file.Stat(info) == 0 && S_ISDIR(info.st_mode)) {
    file.Close();
    return FileFailure(hostPath, "open", EISDIR);
  }
  char block[65536];
  for (;;) {
    const ssize_t got = file.Read(block, sizeof block);
    if (got < 0) {
      const int error = errno;
      file.Close();
      bytes.clear();
      return FileFailure(hostPath, "read", error);
    }
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  file.Close();
  return {};
}

FileStatus ReplaceFilePrefix(const DosFiles& files, const std::string& hostPath,
                             const std::string& bytes) {
  std::string old;
  const FileStatus read = ReadWholeFile(files, hostPath, old);
  if (!read.ok()) return read;
  std::string content = bytes;
  if (old.size() > bytes.size()) content.append(old, bytes.size(), std::string::npos);

  return WriteFileAtomically(files, hostPath, content, true);
}

FileStatus WriteFileAtomically(const DosFiles& files, const std::string& hostPath,
                               const std::string& bytes, bool mayReplace) {
  FileSystem& system = files.system();
  struct stat info {};
  const bool existed = system.StatPath(hostPath, info, true) == 0;
  if (existed && !mayReplace) return FileFailure(hostPath, "create", EEXIST);
  // A device or a folder under the name is never replaced by a file.
  if (existed && !S_ISREG(info.st_mode)) return FileStatus{hostPath + ": not a regular file"};
  const std::string path = existed ? RealFileOf(system, hostPath) : hostPath;
  RemoveStaleTemporaryFiles(system, path);
  // A rename would part the names of a file with several hard links.
  if (existed && info.st_nlink > 1) return WriteInPlace(files, path, hostPath, bytes);

  std::string temporary;
  FileDescriptor file;
  if (!CreateTemporaryBeside(system, path, temporary, file)) {
    const int error = errno;
    if (existed && MayNotReplace(error)) return WriteInPlace(files, path, hostPath, bytes);
    return FileFailure(hostPath, "create temporary file", error);
  }
  Failed failed = FillTemporary(file, bytes, existed ? &info : nullptr);
  if (!failed) failed = RenameOver(system, temporary, path, mayReplace, existed);
  if (failed) {
    RemoveTemporary(system, temporary);
    if (failed.inPlace) return WriteInPlace(files, path, hostPath, bytes);
    return FileFailure(hostPath, failed.call, failed.error);
  }
  SyncFolder(system, path);
  return {};
}

}  // namespace ringstay
