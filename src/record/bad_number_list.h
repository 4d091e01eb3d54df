// The bad-number list: text lines, each the ending of the numbers it refuses, under the
// header line that the program writes when it creates the list.
#pragma once

#include <string>

namespace ringstay {

// The line refuses `chosenNumber`: it is the number's last line.size() characters,
// compared exactly (an empty line refuses every number; a longer line none).
bool MatchesBadNumberLine(const std::string& line, const std::string& chosenNumber);
// "%%% Ringstay 1.28R  -  Bad Number Control File %%%", which matches no number.
std::string BadNumberHeaderLine();

}  // namespace ringstay
