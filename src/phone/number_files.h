// The run's steps over the verified-number directory and the bad-number list; the
// files' formats and rules are record/'s.
#pragma once

#include <cstdint>
#include <string>

#include "io/run_abort.h"
#include "io/run_end.h"
#include "io/spine.h"
#include "phone/number_choice.h"

namespace ringstay {

// The log's note of the bad-number line that refused a number: the list's name, the
// line's number and what the line says.
std::string BadNumberLineNote(const std::string& listName, uint64_t line, const std::string& text);

void CheckDirectory(Spine& io, NumberChoice& choice);  // code 4 on a duplicate
void CheckBadNumbers(Spine& io,
                     NumberChoice& choice);  // code 11 on a match; creates a missing file
// The caller's record of the directory: the chosen number, the name field of the caller
// record, today's date and the user record number.
void PrepareDirectoryEntry(Spine& io, NumberChoice& choice);
// The directory's half of a validation's commit, for a remote caller: under the
// directory's exclusive lock, which is still held when it returns, the records that
// other nodes added since the check are searched, and the caller's record is appended
// and synced. A number found there ends the run as a duplicate at the check does
// (code 4); a record that cannot be written is taken back and the run ends with code 1.
// Either way the lock is released before the caller is told.
void RecordNumber(Spine& io, NumberChoice& choice);
// The upgrade could not be saved: takes the record back, as if never written, and
// releases the lock. False when that failed too: the record may be on file.
bool TakeBackNumber(NumberChoice& choice);
// The commit is over: the lock released, the directory closed.
void ReleaseDirectory(NumberChoice& choice);
// Ends a run that may have left the caller's record in the directory, though it could
// not validate the caller: `shown` on the sysop's screen, the abort routine with `abort`,
// and an entry naming the caller and the number for the sysop to look up (code 1).
[[noreturn]] void NumberMayBeOnFile(Spine& io, const NumberChoice& choice,
                                    const FaultReason& shown, const Abort& abort);
void AppendBadNumber(Spine& io, const NumberChoice& choice);  // the voice lockout's line

}  // namespace ringstay
