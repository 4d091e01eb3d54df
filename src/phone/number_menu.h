// The number choice menu.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// The numbers the QUICKPHONE entries offer, from the caller's record.
std::vector<std::string> ResolveMenuNumbers(const Settings& settings, const CallerRecord& record);
// Shows the menu until the caller settles on a number: never empty, and a menu entry
// never starts with "1" or "0". E runs the edit dialogue, which may change the record's
// data phone; A ends the run.
std::string ChooseMenuNumber(Spine& io, CallerRecord& record,
                             const std::vector<std::string>& menuNumbers);

}  // namespace ringstay
