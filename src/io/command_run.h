// A program the sysop named, run to its end under the machine's command runner (no
// shell, a process group of its own, nothing it started left behind), within a time
// limit on the program's clock. VALIDCOMMAND and TEXTCOMMAND both run this way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "io/spine.h"
#include "platform/process/command_runner.h"

namespace ringstay {

// How the command came to its end.
struct CommandRun {
  std::string startFailure;  // non-empty: it could not be started, and why
  bool timedOut = false;     // stopped at the limit
  bool stopped = false;      // stopped for a stop the BBS or the sysop asked for
  CommandEnd end;            // otherwise, how it ended

  bool succeeded() const {
    return startFailure.empty() && !timedOut && !stopped && end.exited && end.code == 0;
  }
};

// Runs `command` until it ends or `limitSeconds` have passed (then it is stopped), or,
// with `stopEnds`, a stop is asked for; what it writes is handed to `output` as it comes.
CommandRun RunCommand(Spine& io, const CommandSpec& command, int limitSeconds,
                      const std::function<void(const std::string&)>& output, bool stopEnds = false);
// "exit status N" or "ended by signal N".
std::string EndText(const CommandEnd& end);
// Why a run that did not succeed failed, in the words of the log and the screen.
std::string FailureText(const CommandRun& run, int limitSeconds);
// The command as it was run, words with blanks in quotes, for the screen and the log.
std::string ShownCommand(const std::vector<std::string>& words);

}  // namespace ringstay
