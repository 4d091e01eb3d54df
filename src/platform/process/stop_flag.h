// Set when the BBS asks the door to end (SIGHUP, SIGTERM) or the sysop presses Ctrl-C
// (SIGINT); read at polling points.
#pragma once

#include <csignal>

namespace ringstay {

struct StopFlag {
  volatile std::sig_atomic_t raised = 0;
  volatile std::sig_atomic_t signal = 0;  // the signal that asked, for the log
};

// Points SIGHUP, SIGTERM and SIGINT at `flag`; the handlers only set it.
void InstallStopSignals(StopFlag& flag);

}  // namespace ringstay
