// Runs a program the sysop named, without a shell, and hands back what it writes.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

struct CommandSpec {
  std::vector<std::string> arguments;    // the program first; found on PATH without a '/'
  std::vector<std::string> environment;  // NAME=value, added to the program's own
  std::string folder;                    // its working directory
  // What the program reads on its standard input, which then ends; /dev/null when empty.
  std::string input;
};

struct CommandEnd {
  bool exited = false;  // ended by exit(): `code` holds the status; else `signal`
  int code = 0;
  int signal = 0;
};

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Starts the command with its input on standard input (else /dev/null) and its
  // standard output and error collected. Empty on success, else why it could not be started.
  virtual std::string Start(const CommandSpec& command) = 0;
  // Waits at most about one timer tick. Appends to `output` what the command wrote
  // meanwhile; true once it has ended, with `end` filled in.
  virtual bool Wait(std::string& output, CommandEnd& end) = 0;
  // Ends a command that has not ended (it and whatever it started) and waits for it.
  virtual void Stop() = 0;
};

}  // namespace ringstay
