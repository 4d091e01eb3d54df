// Every run ends here. The exit routine closes what is open, clears the text window
// with DISPLAY "DIRECT" (unless the run ends by fault), and throws RunEnded; only `main`
// (and tests) catch it. The aborts that lead to it are in io/run_abort.
#pragma once

#include <string>
#include <vector>

#include "io/spine.h"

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

}  // namespace ringstay
