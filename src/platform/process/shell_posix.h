// Runs the operator's shell on the terminal.
#pragma once

#include <functional>
#include <string>

#include "platform/process/shell.h"
#include "platform/process/stop_flag.h"
#include "platform/terminal/terminal_ncurses.h"

namespace ringstay {

class PosixShell : public Shell {
 public:
  // `terminal` gives the terminal when the shell is asked for, null when there is none
  // (headless): then no shell is run. `stop` is the program's stop flag: a stop signal
  // while the shell runs hangs the shell up.
  PosixShell(std::function<NcursesTerminal*()> terminal, StopFlag& stop)
      : terminal_(std::move(terminal)), stop_(stop) {}
  PosixShell(NcursesTerminal* terminal, StopFlag& stop)
      : PosixShell([terminal] { return terminal; }, stop) {}

  // The command tail means nothing to a Linux shell: the shell is started
  // interactively, with no arguments.
  std::string Run(const std::string& program, const std::string& tail) override;

 private:
  std::function<NcursesTerminal*()> terminal_;
  StopFlag& stop_;
};

// The program to run: `program` when it names an executable file, otherwise the
// `shellVariable` ($SHELL) when it is set, otherwise /bin/sh.
std::string ChooseShellProgram(const std::string& program, const char* shellVariable);

}  // namespace ringstay
