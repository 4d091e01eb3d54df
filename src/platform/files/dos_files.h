// DOS-style files on Linux: names resolved without regard to case, on the machine's file
// system. What is done with the files is one concept a header, each over this one: text
// reading (text_reader), whole files (whole_file), shared appends (file_append), random
// access (random_file), block reads (file_block).
#pragma once

#include <string>

#include "platform/files/file_system.h"
#include "platform/files/folder_names.h"

namespace ringstay {

// The machine's files: found by DOS name, and reached through its file system, which
// every operation on them is given (by way of this) and makes its calls to.
class DosFiles {
 public:
  // Relative names are taken from `base` ("" is the current directory).
  explicit DosFiles(std::string base = {}, FileSystem& system = RealFileSystem())
      : base_(std::move(base)), system_(system) {}

  // The host path for a DOS name: the name as written when it exists, otherwise the
  // single entry of each folder that matches it without regard to case; a name that
  // matches nothing (a file about to be created) stays as written. Folders are listed
  // once and the listing kept (see FolderNames).
  std::string HostPath(const std::string& name) const;
  // The DOS existence test: the name opens for reading (a folder does not count).
  bool Exists(const std::string& name) const;
  FileSystem& system() const { return system_; }

 private:
  std::string base_;
  FileSystem& system_;
  mutable FolderNames names_;
};

}  // namespace ringstay
