// The entries of a run's log, as the tests compare them.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

// Each entry of a log in the BINK style as its mark and text ("*User Abort - John
// Smith"); the header block and any line of another shape are left out.
std::vector<std::string> LogEntriesOf(const std::string& log);

}  // namespace ringstay
