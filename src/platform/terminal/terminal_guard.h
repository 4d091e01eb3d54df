// Puts the operator's terminal back however the process ends: exit() from anywhere, or
// a signal that would kill it (a crash, an abort, SIGQUIT), so it is never left raw.
#pragma once

#include <termios.h>

#include <string>

namespace ringstay {

// From now on, an abnormal end writes `resetSequence` (the terminal's strings for
// leaving full-screen mode) to `fd` and restores `modes` there. One terminal at a time.
void ArmTerminalGuard(int fd, const termios& modes, const std::string& resetSequence);
// The terminal was given back the ordinary way; nothing is left to do.
void DisarmTerminalGuard();

}  // namespace ringstay
