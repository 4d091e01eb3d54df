// How far a run has come. It is the one value that decides how a stop asked for by the
// BBS or the sysop, or a caller who goes, ends the run: the session and the close move it
// on, the polling point reads it.
#pragma once

#include <cstdint>

namespace ringstay {

// In the order a run passes through them. From the dials a run goes on to kNoConnection
// or to kPassword, from the password to kRefused or to kValidated; a run verified by a
// text goes from the number to kTexting, and from the code to kRefused or kValidated.
enum class RunPhase : uint8_t {
  kStarting,        // start-up: the configuration, the status screen, the port, the record
  kChoosingNumber,  // the hot keys enabled: the greeting, the number chosen and checked
  kTexting,         // VERIFYBY TEXT: the code texted and asked for, the caller on line
  kAnnouncing,      // the call-back announced, the caller's go-ahead awaited
  kCallingBack,     // the caller hung up for the call-back: the modem reset, the dials
  kNoConnection,    // no call-back came up
  kPassword,        // a call-back came up: the greeting and the password
  kRefused,         // the password was not given: the goodbye file, the closing texts
  kValidated,       // the password was given: the goodbye file opened, the commit
  kCommitted,       // the validation on file: the number recorded, the upgrade saved
  kClosing,         // the last steps: the outcome being recorded, or a stop's own end
};

// From the caller's hang-up for the call-back on, the line is the door's own (a dial under
// way, or a call-back the BBS knows nothing of): a stop hangs it up. A run verified by a
// text never takes the line from the BBS.
constexpr bool LineIsTheDoors(RunPhase phase, bool calledBack = true) {
  return calledBack && phase >= RunPhase::kCallingBack;
}

}  // namespace ringstay
