// Start-up, then the session: one pass from process start to an exit code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"

namespace ringstay {

// The command tail as DOS gives it (the arguments joined by blanks). Never returns
// normally: every run ends by throwing RunEnded.
[[noreturn]] void RunProgram(Program& p, const std::string& commandTail);

// Command-line split: the words of the tail, upper-cased.
std::vector<std::string> CommandWords(const std::string& commandTail);
// The same words as the BBS gave them, to open and to name to the sysop.
std::vector<std::string> CommandWordsAsGiven(const std::string& commandTail);
uint8_t LineParametersFor(int32_t baud);
// Ends the run through the abort routine with code 1, before anything is dialled, when
// the record holds no password a caller could give, or its lines are out of place; a
// run that verifies by a text message asks no password.
void RequireKnownPassword(Spine& io);

}  // namespace ringstay
