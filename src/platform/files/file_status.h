// What a file operation reports: nothing on success, else which file, which call and the
// system's words for what went wrong.
#pragma once

#include <cstring>
#include <string>

namespace ringstay {

struct FileStatus {
  std::string error;  // empty on success, else "<name>: <what failed>: <reason>"
  bool ok() const { return error.empty(); }
};

inline FileStatus FileFailure(const std::string& path, const char* call, int error) {
  return FileStatus{path + ": " + call + ": " + std::strerror(error)};
}

}  // namespace ringstay
