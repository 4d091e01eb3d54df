// `ringstay-admin dir`: list, search and change the verified-number directory.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_context.h"

namespace ringstay {

// The command with its arguments (after the word "dir").
int RunDirectoryCommand(const std::vector<std::string>& arguments, const AdminContext& context);

}  // namespace ringstay
