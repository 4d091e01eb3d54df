// Typing a number of one's own, and the validity step.
#pragma once

#include <optional>
#include <string>

#include "app/program.h"

namespace ringstay {

// The edit dialogue; nothing when editing is not allowed.
std::optional<std::string> EditPhoneNumber(Program& p);
// Cleans the number into p.chosenNumber and p.dialNumber, or ends the run with 14.
void ValidateNumber(Program& p, const std::string& number);

}  // namespace ringstay
