// `ringstay-admin exitinfo`: shows a caller record, or makes one for testing.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_context.h"

namespace ringstay {

// The command with its arguments (after the word "exitinfo").
int RunExitInfoCommand(const std::vector<std::string>& arguments, const AdminContext& context);

// "A,B,C,D": four flag bytes, each eight binary digits (bit 7 first) or 0 to 255.
bool ParseFlagBytes(const std::string& text, uint8_t (&flags)[4]);

}  // namespace ringstay
