// The meaning of a bad-number line, and the list's header.
#include "record/bad_number_list.h"

#include "support/text_codes.h"

namespace ringstay {

bool MatchesBadNumberLine(const std::string& line, const std::string& chosenNumber) {
  // The line is an ending of numbers: an empty line is the ending of every number.
  return line.size() <= chosenNumber.size() &&
         chosenNumber.compare(chosenNumber.size() - line.size(), line.size(), line) == 0;
}

std::string BadNumberHeaderLine() {
  // The version text ends in a blank, so two blanks stand on each side of the dash.
  return std::string("%%% Ringstay ") + kVersionText + " -  Bad Number Control File %%%";
}

}  // namespace ringstay
