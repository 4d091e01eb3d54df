// The operator's tools: one command line, dispatched to its command.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_context.h"

namespace ringstay {

// `arguments` are the words after the program name. Returns the exit status.
int RunAdminTool(const std::vector<std::string>& arguments, const AdminContext& context);

}  // namespace ringstay
