// DOS names on the host's files.
#include "platform/files/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/files/file_descriptor.h"

namespace ringstay {

std::string DosFiles::HostPath(const std::string& name) const {
  std::string written = name;
  if (!written.empty() && written[0] != '/' && !base_.empty()) written = base_ + "/" + written;
  if (written.empty() || PathExists(system_, written)) return written;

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
    if (!PathExists(system_, candidate) && component != "." && component != "..") {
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
  FileDescriptor file;
  if (!file.Open(system_, HostPath(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) return false;
  struct stat info {};
  const bool isFolder = file.Stat(info) == 0 && S_ISDIR(info.st_mode);
  file.Close();
  return !isFolder;
}

}  // namespace ringstay
