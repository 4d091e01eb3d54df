// Standard error after the run: where a BBS that keeps a door's output finds why the run
// ended by fault, once the screen is the BBS's again.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

// Writes each line (code page 437) to `fd` as "ringstay: " and the line in UTF-8, unless
// `fd` is the caller's line `lineDevice`: a BBS that runs the door with the modem as its
// terminal must not send the caller the sysop's words.
void ReportOnStandardError(int fd, const std::vector<std::string>& lines,
                           const std::string& lineDevice);

}  // namespace ringstay
