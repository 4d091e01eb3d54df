// The two lines of a usage error.
#include "admin/usage_error.h"

#include "admin/admin_context.h"

namespace ringstay {

// Puts together the tool's name, with the command after it if there is one, and the two-line
// message that carries that name before kExitFailure is returned.
std::string ToolName(const std::string& command) {
  return command.empty() ? "ringstay-admin" : "ringstay-admin " + command;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& problem) {
  const std::string tool = ToolName(command);
  err << tool << ": " << problem << "\n"
      << "Try '" << tool << " --help' for more information.\n";
  return kExitFailure;
}

}  // namespace ringstay
