// The command line beyond the configuration path: --help and --version, and the one
// usage line shown when there are too many arguments.
#pragma once

#include <string>

namespace ringstay {

inline constexpr char kUsageLine[] = "usage: ringstay [CONFIG]  (ringstay --help tells more)";

// The text to print for `ringstay --help` or `ringstay --version` (which tells
// `version`), or "" for any other command line: only the single argument asks (a
// configuration of that name is not plausible), so every other argument stays a
// configuration path.
std::string InformationRequested(int argc, const char* const* argv, const std::string& version);

}  // namespace ringstay
