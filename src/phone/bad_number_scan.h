// The bad-number search over a stretch of whole text lines at a time, fast enough for
// lists of a million lines: the lines are not cut out one by one.
#pragma once

#include <string_view>

namespace ringstay {

// Whether a line of `lines` is an ending of `number` (an empty line is the ending of
// every number). `lines` starts at the start of a line; its lines end at CR, LF or
// CR LF, and its last line may lack its line end.
bool AnyLineIsEndingOf(std::string_view lines, std::string_view number);

}  // namespace ringstay
