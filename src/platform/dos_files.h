// DOS-style files on Linux: names resolved without regard to case, text read with any
// line end up to a Ctrl-Z, and writes that are whole or not at all. This header is the
// file layer's front: the names here, and what is done with the files, one concept a
// header, included below.
#pragma once

#include <string>

#include "platform/file_append.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform/folder_names.h"
#include "platform/random_file.h"
#include "platform/text_reader.h"
#include "platform/whole_file.h"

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
