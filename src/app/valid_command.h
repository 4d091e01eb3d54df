// VALIDCOMMAND: a program the sysop names, run for a validated caller once the upgrade
// has been saved, so that a host that keeps its callers in a user base of its own
// (and reads no drop file back) gets the upgrade too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/spine.h"
#include "record/caller_record.h"
#include "support/command_words.h"

namespace ringstay {

// The longest the command may run before it is stopped and the run fails.
inline constexpr int kValidCommandSeconds = 30;

// `word` with {user}, {security} and {number} replaced by the values.
std::string ReplacePlaceholders(const std::string& word, const std::string& user,
                                const std::string& security, const std::string& number);
// Flag sets A-D as four groups of eight binary digits, bit 7 first.
std::string FlagBits(const CallerRecord& record);

// Runs VALIDCOMMAND when it is configured; its output goes to the local screen. A
// command that cannot be started, fails or runs too long ends the run through the
// abort routine with code 1, before the directory record is written.
void RunValidCommand(Spine& io, const CallerRecord& record, const std::string& chosenNumber);

}  // namespace ringstay
