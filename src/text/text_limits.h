// The limits on text messages, counted in TEXTLOG, which every node shares: a message is
// checked and reserved under the file's own exclusive lock, which is released before the
// message is sent, and never held with the directory's.
#pragma once

#include <string>

#include "config/settings.h"
#include "io/spine.h"
#include "record/text_log.h"

namespace ringstay {

// "YYYYMMDD" of a local date.
std::string DayOf(const DateTime& when);

// Checks the limits for one more message to `number` for this caller today and, when
// none is reached, records it in TEXTLOG before the lock is released: a message that
// then fails to go still counts. Records of other days go when the file is rewritten.
// Returns the limit reached (kNone: reserved). A file that cannot be read or written
// ends the run with code 1 once the lock is released.
TextLimit ReserveTextMessage(Spine& io, const std::string& number);

}  // namespace ringstay
