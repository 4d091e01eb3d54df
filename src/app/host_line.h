// The rules a run on the host's own connection (DEVICE STDIO or DOOR32) or with a
// DOOR32.SYS record starts by, before anything else, and the line DOOR32.SYS names.
#pragma once

#include <string>

#include "io/spine.h"

namespace ringstay {

// Ends the run with code 1 and its reason when what the configuration asks for cannot
// be done: a call-back on the host's connection, which the door can neither hang up nor
// dial from; a DOOR32.SYS record without VALIDCOMMAND, since no host reads the file
// back and the upgrade would reach nobody. Returns the line the port is to open: empty
// for a port that DEVICE names itself, "STDIO" for DEVICE STDIO, and for DEVICE DOOR32
// what DOOR32.SYS names (comm type 0, standard input and output; 2, a telnet socket;
// comm type 1 or any other ends the run with its reason).
std::string StartOnHostLine(Spine& io);

}  // namespace ringstay
