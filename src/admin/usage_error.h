// A usage error of the operator's tools: what is wrong, in one line, and where the
// help is; never the whole help page, which would bury the line that matters.
#pragma once

#include <ostream>
#include <string>

namespace ringstay {

// `command` is "check", "dir", "exitinfo", or "" for the tool itself. Returns the
// usage-error status.
int UsageError(std::ostream& err, const std::string& command, const std::string& problem);

// "ringstay-admin" or "ringstay-admin dir", as the messages name it.
std::string ToolName(const std::string& command);

}  // namespace ringstay
