// The supervisor of the sysop's command on Linux: a forked child of the door that stands
// between the door and the command, so that nothing the command starts outlives the
// command, its time limit or the door, even a door killed outright.
#pragma once

namespace ringstay {

// Everything the supervisor needs, made ready before the fork: after it no memory is
// allocated on the command's behalf.
struct SupervisedCommand {
  const char* program;  // the path to execute
  char* const* arguments;
  char* const* environment;
  const char* folder;  // its working directory, or nullptr
  int input;           // its standard input (/dev/null), or -1
  int output;          // the write end of the pipe of its standard output and error
  int report;          // the write end of the pipe that tells the door why it did not start
  int control;         // the supervisor's end of the socket pair shared with the door
};

// What the report pipe carries when the command could not be started: two ints, the
// stage and the error number. Nothing at all when it was.
inline constexpr int kStartStageFolder = 1;
inline constexpr int kStartStageExec = 2;
inline constexpr int kStartStageFork = 3;

// Runs in the door's forked child and never returns. The supervisor leaves the door's
// process group and becomes the subreaper of everything below it; it starts the command
// in a process group of its own and waits until the command ends or the door's end of
// `control` closes (the door asks for a stop, or the door has gone). Then it ends the
// command's group and every descendant that left it, writes the command's wait status
// (an int) to `control`, and exits.
[[noreturn]] void SuperviseCommand(const SupervisedCommand& command);

}  // namespace ringstay
