// The activity log: one line per event, BINK or FD layout, header block on a new file.
#pragma once

#include <string>

#include "app/program.h"
#include "platform/clock.h"

namespace ringstay {

// Writes p.logText with p.logMark and, when p.callerFlag is set, the caller suffix;
// then clears the flag and blanks the mark. Does nothing without LOGPATH.
void WriteLogEntry(Program& p);
// Sets p.logHeader from the version text and the current date and time.
void ComposeLogHeader(Program& p);

// The entry line (without CR LF) as the log writer composes it; for tests.
std::string FormatLogEntry(const std::string& style, char mark, const DateTime& now,
                           const std::string& text);

}  // namespace ringstay
