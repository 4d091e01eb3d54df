// The command runner on Linux: the command under a supervisor that the door forks, in a
// process group of its own.
#pragma once

#include <sys/types.h>

#include "platform/process/command_runner.h"

namespace ringstay {

class PosixCommandRunner : public CommandRunner {
 public:
  PosixCommandRunner() = default;
  PosixCommandRunner(const PosixCommandRunner&) = delete;
  PosixCommandRunner& operator=(const PosixCommandRunner&) = delete;
  ~PosixCommandRunner() override;

  std::string Start(const CommandSpec& command) override;
  bool Wait(std::string& output, CommandEnd& end) override;
  void Stop() override;

 private:
  void ReadOutput(std::string& output);
  void CloseOutput();
  // Waits for the supervisor, which has ended or is ending, and takes the command's end.
  CommandEnd CollectSupervisor();

  pid_t child_ = -1;  // the supervisor
  int output_ = -1;   // the read end of the command's standard output and error
  int control_ = -1;  // the door's end of the socket pair with the supervisor
};

// The program a command's first word names: itself when it holds a '/', else the first
// executable file of that name in the folders of `path` (a PATH value). Empty when none.
std::string FindProgram(const std::string& word, const std::string& path);

}  // namespace ringstay
