// Files read and written whole: a caller record, a configuration, the directory as the
// operator's tool rewrites it. A write is whole or not at all.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/file_status.h"

namespace ringstay {

// Each works on the file system of `files`, the machine's.

// Reads up to `count` bytes from the start of a file.
FileStatus ReadFilePrefix(const DosFiles& files, const std::string& hostPath, size_t count,
                          std::string& bytes);
// Reads the whole file (a folder is an error, not an empty file).
FileStatus ReadWholeFile(const DosFiles& files, const std::string& hostPath, std::string& bytes);
// Replaces the first bytes of a file with `bytes`, keeping everything after them, the
// way WriteFileAtomically replaces a file.
FileStatus ReplaceFilePrefix(const DosFiles& files, const std::string& hostPath,
                             const std::string& bytes);
// Writes `bytes` to a temporary file beside the file and renames it over it, so the file
// is either wholly the new content or untouched. A symbolic link is written through (the
// file it names is replaced, the link stays), and the file keeps its owner, group and
// mode. A file that cannot be replaced that way (one of several hard links, or one this
// user may not replace: not its owner, no right on its folder) is written in place and
// synced, and put back as it was when that write fails. A new file gets 0666 less the
// umask. With `mayReplace` false an existing file is never replaced. Temporary files
// that a killed save left beside the file are removed.
FileStatus WriteFileAtomically(const DosFiles& files, const std::string& hostPath,
                               const std::string& bytes, bool mayReplace);

}  // namespace ringstay
