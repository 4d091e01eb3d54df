// Typing a number of one's own, and the validity step.
#pragma once

#include <optional>
#include <string>

#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// The edit dialogue; nothing when editing is not allowed. Under EDITPHONE 2 the number
// becomes the record's data phone (on file only with a later save).
std::optional<std::string> EditPhoneNumber(Spine& io, CallerRecord& record);
// The number cleaned of blanks, dashes and brackets: digits only, or the run ends with
// code 14.
std::string ValidateNumber(Spine& io, const std::string& number);

}  // namespace ringstay
