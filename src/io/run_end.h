// Every run ends here. The exit routine closes what is open, clears the text window
// with DISPLAY "DIRECT" (unless the run ends by fault), and throws RunEnded; only `main`
// (and tests) catch it.
#pragma once

#include <string>
#include <vector>

#include "io/spine.h"
#include "platform/dos_files.h"

namespace ringstay {

// The exit code of every way a run can end, as the BBS reads it.
enum class ExitCode {
  kValidated = 0,
  kFileError = 1,  // a file that must be read or written, or a refused caller record
  kNotValidated = 2,
  kNoSysopName = 3,
  kDuplicate = 4,
  kCallerAborted = 5,
  kNoPort = 6,
  kLongDistance = 7,
  kInactivity = 8,
  kCarrierLost = 9,
  kVoiceAnswered = 10,
  kBadNumber = 11,
  kArguments = 13,
  kInvalidNumber = 14,
  kTwitted = 14,
};

// Why a run ended by fault, as the sysop was shown it: the file or device, the operation
// and the system's words, one line each. Empty for every other end.
using FaultReason = std::vector<std::string>;

struct RunEnded {
  int code;
  // `main` prints it once more on standard error once the screen is given back.
  FaultReason reason;
};

// Whether the line is dropped before the end: only carrier loss, the input time-out,
// the twit and a stop after the call-back's release hang up; every other end leaves
// the caller on line for the BBS.
enum class Line { kKeep, kHangUp };

// The exit routine. Does not touch the serial port: callers release it first.
[[noreturn]] void ExitRun(Spine& io, ExitCode code);
// The exit routine of an end by fault: the text window keeps the reason, which stays for
// 3 seconds (a key at the local keyboard, or a stop, cuts the wait short) and goes to
// `main` with the end.
[[noreturn]] void ExitRun(Spine& io, ExitCode code, const FaultReason& reason);
// The shared tail of most ends: the hang-up when asked for, the port released, the exit
// routine.
[[noreturn]] void EndRun(Spine& io, ExitCode code, Line line);
[[noreturn]] void EndRun(Spine& io, ExitCode code, Line line, const FaultReason& reason);
// Shows the reason's lines on the local screen, after an empty line.
void ShowFault(Spine& io, const FaultReason& reason);
// The end of a validated run: closes files, leaves the screen as it is, code 0.
[[noreturn]] void EndValidated(Spine& io);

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
