// The verified-number directory and the bad-number list.
#pragma once

#include <cstdint>
#include <string>

#include "app/program.h"

namespace ringstay {

bool IsDirectoryDuplicate(const std::string& storedPhone, const std::string& chosenNumber);
bool MatchesBadNumberLine(const std::string& line, const std::string& chosenNumber);
std::string BadNumberHeaderLine();
// The log's note of the bad-number line that refused a number: the list's name, the
// line's number and what the line says.
std::string BadNumberLineNote(const std::string& listName, uint64_t line, const std::string& text);

void CheckDirectory(Program& p);   // code 4 on a duplicate
void CheckBadNumbers(Program& p);  // code 11 on a match; creates a missing file
void PrepareDirectoryEntry(Program& p);
void AppendDirectoryEntry(Program& p);  // after a validation, remote callers only
void AppendBadNumber(Program& p);       // the voice lockout's line

}  // namespace ringstay
