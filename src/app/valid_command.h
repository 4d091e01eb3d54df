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

// What the run has put on file for the validated caller by the time the command runs. A
// command that fails leaves it there, and the log says what it is, so that the sysop can
// finish the validation in the BBS's own user base by hand.
struct ValidationOnFile {
  bool numberRecorded = false;  // the directory record
  bool recordUpgraded = false;  // the upgrade, saved in the caller record
};

// What a command that failed leaves on file, and that the BBS's user base was not
// changed; the two parts joined by `separator` (a blank in the log, a line end on screen).
std::string LeftOnFileText(const ValidationOnFile& onFile, const std::string& chosenNumber,
                           const std::string& separator);

// Runs VALIDCOMMAND when it is configured; its output goes to the local screen, and
// nothing it started is left running once it has ended. A command that cannot be
// started, fails or runs too long ends the run through the abort routine with code 1,
// with a last log entry that says what is on file (`onFile`) and that the BBS's own
// user base was not changed.
void RunValidCommand(Spine& io, const CallerRecord& record, const std::string& chosenNumber,
                     const ValidationOnFile& onFile);

}  // namespace ringstay
