// Wires the real machine, runs the program and returns its exit code.
#include <iostream>

#include "app/command_line.h"
#include "app/program.h"
#include "app/startup.h"
#include "io/run_end.h"
#include "platform/clock_posix.h"
#include "platform/command_runner_posix.h"
#include "platform/fossil_posix.h"
#include "platform/operator_console_posix.h"
#include "platform/shell_posix.h"
#include "platform/waiter_posix.h"
#include "support/package_version.h"

int main(int argc, char** argv) {
  using namespace ringstay;
  // Answered before the terminal is touched: the text goes to standard output as it is.
  const std::string information = InformationRequested(argc, argv, kPackageVersion);
  if (!information.empty()) {
    std::cout << information;
    return std::cout.flush() ? 0 : 1;
  }
  // The stop signals are caught before the terminal is set up, so that ncurses leaves
  // them to the program.
  StopFlag stop;
  InstallStopSignals(stop);
  RealClock clock;
  PosixWaiter waiter(clock);
  Screen screen;
  OperatorConsole console(screen, waiter);
  Keyboard keyboard(console.keys(), waiter);
  PosixFossil fossil(keyboard, screen, waiter);
  ProcessEnvironment environment;
  PosixShell shell([&console] { return console.terminal(); }, stop);
  DosFiles files;
  PosixCommandRunner commands;
  Machine machine{fossil,      clock, waiter, keyboard, screen,
                  environment, shell, files,  stop,     commands};
  Program program(machine);
  fossil.deviceFor = [&program](uint16_t port) {
    return program.settings.DEVICE.empty() ? "/dev/ttyS" + std::to_string(port)
                                           : program.settings.DEVICE;
  };
  console.SetLineDevice([&fossil, &program] {
    return fossil.deviceFor(static_cast<uint16_t>(program.settings.PORT));
  });

  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  try {
    RunProgram(program, tail);
  } catch (const RunEnded& end) {
    return end.code;
  }
}
