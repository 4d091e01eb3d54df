// The aborts: a run that cannot go on tells the caller and the log why, releases the
// port and ends with code 1 (open-or-abort, the abort routine).
#pragma once

#include <string>

#include "io/run_end.h"
#include "io/spine.h"
#include "platform/files/dos_files.h"
#include "platform/files/text_reader.h"

namespace ringstay {

// What an abort is about: whom it concerns (the caller's name and a number, for the bad
// number and the voice lockout; else empty), what went wrong (logged after "ERROR: "),
// whether its "ABORTED - " entry names the caller, and the system's words on it (logged
// after the detail, so that the log alone tells what to mend).
struct Abort {
  std::string subject;
  std::string detail;
  bool withCaller = false;
  std::string reason = {};
};

// Open-or-abort: opens the text file `name`, or shows "Could not open ... - aborting
// run." and why, runs the abort routine (not for the configuration file), releases the
// port and ends with code 1.
TextReader OpenOrAbort(Spine& io, const std::string& name);
// Why `name` does not open for reading, in the system's words.
std::string OpenFailure(Spine& io, const std::string& name);
// The same test for a file that is opened otherwise (the caller record): ends the run
// with code 1 when `name` cannot be opened for reading.
void RequireReadable(Spine& io, const std::string& name);
// Ends through the open-or-abort failure path for a file that could not be read or
// written after it was opened: shows `reason` on the local screen, runs the abort
// routine with the file name as abort detail, releases the port, code 1.
[[noreturn]] void AbortOnFileError(Spine& io, const std::string& name, const std::string& reason);
// A run that cannot go on, its reason already shown to the sysop by the caller (the
// abort detail, unless `shown` says otherwise): the abort routine, the port released,
// code 1.
[[noreturn]] void AbortRun(Spine& io, const Abort& abort);
[[noreturn]] void AbortRun(Spine& io, const Abort& abort, const FaultReason& shown);

// The abort routine: bell to the modem, the abort message to the caller, the two log
// entries. Returns to its caller, which releases the port and ends the run.
void AbortRoutine(Spine& io, const Abort& abort);
// Its second entry: only the two log entries.
void AbortLogEntries(Spine& io, const Abort& abort);

}  // namespace ringstay
