// Placeholder until the operator's terminal is built.
#include "platform/shell_posix.h"

namespace ringstay {

std::string PosixShell::Run(const std::string&, const std::string&) {
  return "the shell is not available";
}

}  // namespace ringstay
