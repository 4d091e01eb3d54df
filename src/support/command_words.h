// A command line the sysop wrote, split into its words without a shell.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

// Split on blanks and tabs; double quotes group (and are dropped), "" is an empty word.
std::vector<std::string> SplitCommandWords(const std::string& text);

}  // namespace ringstay
