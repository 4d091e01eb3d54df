// `ringstay-admin check`: reads a configuration as the program would and says what
// each line does and what looks wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "admin/admin_context.h"

namespace ringstay {

// Lists every line of `configPath` (keyword, stored value, purpose), then the
// warnings. Relative names are taken from `folder` ("" is the current directory).
// Returns 0 without warnings, 1 with warnings, 2 when the file cannot be read.
int CheckConfiguration(const std::string& configPath, const std::string& folder, std::ostream& out,
                       std::ostream& err);

// The command with its arguments (after the word "check").
int RunCheckCommand(const std::vector<std::string>& arguments, const AdminContext& context);

}  // namespace ringstay
