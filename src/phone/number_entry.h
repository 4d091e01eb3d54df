// Typing a number of one's own, and the validity step.
#pragma once

#include <optional>
#include <string>

#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// Whether the caller may type a number: as EDITPHONE says, and always for a DOOR32.SYS
// record, which holds no number to choose.
bool NumberEntryOffered(const Settings& settings, const CallerRecord& record);
// The edit dialogue; nothing when editing is not allowed. Under EDITPHONE 2 the number
// becomes the record's data phone where a later save can take it to the file.
std::optional<std::string> EditPhoneNumber(Spine& io, CallerRecord& record);
// Whether an edited number can reach the record file: only the upgrade of a validated
// caller saves the record (SECLEVEL or a flag line given), and a DOOR.SYS never takes it.
bool EditReachesTheRecordFile(const Settings& settings, const CallerRecord& record);
// The number cleaned of blanks, dashes and brackets: digits only, or the run ends with
// code 14.
std::string ValidateNumber(Spine& io, const std::string& number);

}  // namespace ringstay
