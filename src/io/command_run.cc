// The wait for a command, a tick at a time, against its limit.
#include "io/command_run.h"

namespace ringstay {

CommandRun RunCommand(Spine& io, const CommandSpec& command, int limitSeconds,
                      const std::function<void(const std::string&)>& output, bool stopEnds) {
  CommandRun run;
  CommandRunner& runner = io.machine.commands;
  run.startFailure = runner.Start(command);
  if (!run.startFailure.empty()) return run;
  const uint32_t limitTicks = ClockTicksIn(limitSeconds);
  const uint32_t start = io.machine.clock.Ticks();
  for (;;) {
    std::string written;
    const bool ended = runner.Wait(written, run.end);
    if (!written.empty()) output(written);
    if (ended) return run;
    if (stopEnds && io.machine.stop.raised) {
      runner.Stop();
      run.stopped = true;
      return run;
    }
    if (TicksBetween(start, io.machine.clock.Ticks()) >= limitTicks) {
      runner.Stop();
      run.timedOut = true;
      return run;
    }
  }
}

std::string EndText(const CommandEnd& end) {
  if (end.exited) return "exit status " + std::to_string(end.code);
  return "ended by signal " + std::to_string(end.signal);
}

std::string FailureText(const CommandRun& run, int limitSeconds) {
  if (!run.startFailure.empty()) return "cannot be started: " + run.startFailure;
  if (run.stopped) return "stopped for the end of the run";
  if (run.timedOut) return "stopped after " + std::to_string(limitSeconds) + " seconds";
  return EndText(run.end);
}

std::string ShownCommand(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += word.find(' ') == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
  }
  return text;
}

}  // namespace ringstay
