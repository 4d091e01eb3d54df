// Why a caller record cannot serve a call-back: no password a caller could give, or a
// host file whose lines are out of place. Such a record is refused before anything is
// dialled.
#pragma once

#include <optional>
#include <string>

#include "record/caller_record.h"

namespace ringstay {

// The password prompt takes this many characters; a longer password is never matched.
inline constexpr size_t kLongestTypedPassword = 15;

struct RecordRefusal {
  std::string reason;  // for the screen and the log: "DOOR.SYS holds no password for this caller"
  std::string hint;    // what the sysop can do about it, or "" when there is nothing to add
};

// Nothing when the record can serve a call-back.
std::optional<RecordRefusal> RefusalOf(const CallerRecord& record);

}  // namespace ringstay
