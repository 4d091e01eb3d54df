// Appends in one write, and files created whole with their first lines.
#include "platform/files/file_append.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/dos_files.h"
#include "platform/files/file_descriptor.h"
#include "platform/files/temporary_files.h"

namespace ringstay {

namespace {

// One append-mode write of `text` to `file`. A short write (a full disk, the file-size
// limit) is cut back off the end, as long as the cut cannot reach another process's
// line: with O_APPEND the offset after the write is the end of this write's bytes, so
// the cut is made only when the file still ends there.
FileStatus AppendOnce(FileDescriptor& file, const std::string& hostPath, const std::string& text) {
  if (text.empty()) return {};
  const ssize_t written = file.Write(text.data(), text.size());
  if (written < 0) return FileFailure(hostPath, "write", errno);
  if (static_cast<size_t>(written) == text.size()) return {};
  const off_t end = file.Position();
  struct stat info {};
  if (end >= written && file.Stat(info) == 0 && info.st_size == end) {
    if (file.Truncate(static_cast<uint64_t>(end - written)) != 0) {
      // Nothing more can be done; the error below reports the short write.
    }
  }
  return FileFailure(hostPath, "write", ENOSPC);
}

// Creates `hostPath` holding `content` in one step: the content goes to a temporary
// file that is then linked into place, so no other process ever sees the new file
// without its first lines. False when the name exists already (or links are not
// supported there); `status` then says nothing went wrong.
bool CreateWhole(FileSystem& system, const std::string& hostPath, const std::string& content,
                 FileStatus& status) {
  RemoveStaleTemporaryFiles(system, hostPath);
  std::string temporary;
  FileDescriptor file;
  if (!CreateTemporaryBeside(system, hostPath, temporary, file)) return false;
  bool created = false;
  const bool written = file.WriteAll(content.data(), content.size());
  if (file.Close() == 0 && written) {
    if (system.Link(temporary, hostPath) == 0) {
      created = true;
    } else if (errno != EEXIST && errno != EPERM && errno != ENOTSUP) {
      status = FileFailure(hostPath, "create", errno);
      created = true;  // nothing more to try
    }
  }
  RemoveTemporary(system, temporary);
  return created;
}

}  // namespace

FileStatus AppendToFile(const DosFiles& files, const std::string& hostPath, const std::string& text,
                        const std::string& firstLines) {
  FileSystem& system = files.system();
  if (!firstLines.empty() && !PathExists(system, hostPath)) {
    FileStatus status;
    if (CreateWhole(system, hostPath, firstLines + text, status)) return status;
  }
  // O_EXCL tells which of several processes creating the file at once made it, where
  // the file could not be created whole.
  FileDescriptor file;
  const bool created =
      file.Open(system, hostPath, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (!created && errno == EEXIST) file.Open(system, hostPath, O_WRONLY | O_APPEND | O_CLOEXEC);
  if (!file.isOpen()) return FileFailure(hostPath, "open", errno);
  FileStatus status = AppendOnce(file, hostPath, created ? firstLines + text : text);
  // A second link is what a creation leaves when the unlink of its temporary file
  // failed for good; the appends keep its time fresh, so it is looked for here.
  struct stat info {};
  if (file.Stat(info) == 0 && info.st_nlink > 1) RemoveStaleTemporaryFiles(system, hostPath);
  if (file.Close() != 0 && status.ok()) status = FileFailure(hostPath, "close", errno);
  return status;
}

}  // namespace ringstay
