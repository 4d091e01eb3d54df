// Set when the BBS asks the door to end (SIGHUP, SIGTERM); read at polling points.
#pragma once

#include <csignal>

namespace ringstay {

struct StopFlag {
  volatile std::sig_atomic_t raised = 0;  // the signal that asked, 0 while none did
};

// Points SIGHUP, SIGTERM and SIGINT at `flag`; the handlers only set it.
void InstallStopSignals(StopFlag& flag);

}  // namespace ringstay
