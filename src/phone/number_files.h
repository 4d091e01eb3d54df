// The verified-number directory and the bad-number list.
#pragma once

#include <cstdint>
#include <string>

#include "io/spine.h"
#include "phone/number_choice.h"

namespace ringstay {

bool IsDirectoryDuplicate(const std::string& storedPhone, const std::string& chosenNumber);
bool MatchesBadNumberLine(const std::string& line, const std::string& chosenNumber);
std::string BadNumberHeaderLine();
// The log's note of the bad-number line that refused a number: the list's name, the
// line's number and what the line says.
std::string BadNumberLineNote(const std::string& listName, uint64_t line, const std::string& text);

void CheckDirectory(Spine& io, NumberChoice& choice);  // code 4 on a duplicate
void CheckBadNumbers(Spine& io,
                     NumberChoice& choice);  // code 11 on a match; creates a missing file
// The caller's record of the directory: the chosen number, the name field of the caller
// record, today's date and the user record number.
void PrepareDirectoryEntry(Spine& io, NumberChoice& choice);
// After a validation, remote callers only; the run is recording its outcome, so a stop
// no longer cuts short the wait for another node's lock.
void AppendDirectoryEntry(Spine& io, NumberChoice& choice);
void AppendBadNumber(Spine& io, const NumberChoice& choice);  // the voice lockout's line

}  // namespace ringstay
