// Wires the real machine, runs the program and returns its exit code.
#include <unistd.h>

#include <iostream>

#include "app/command_line.h"
#include "app/program.h"
#include "app/startup.h"
#include "io/run_end.h"
#include "platform/process/command_runner_posix.h"
#include "platform/process/shell_posix.h"
#include "platform/process/standard_error_posix.h"
#include "platform/random/random_source_posix.h"
#include "platform/serial/fossil_posix.h"
#include "platform/serial/serial_open.h"
#include "platform/terminal/operator_console_posix.h"
#include "platform/time/clock_posix.h"
#include "platform/time/waiter_posix.h"
#include "support/package_version.h"

namespace {

using namespace ringstay;

struct Ended {
  RunEnded end;
  std::string lineDevice;  // the caller's line, as the configuration named it
};

// One run on the real machine. The terminal is the BBS's again when this returns.
Ended RunOnThisMachine(const std::string& commandTail, StopFlag& stop) {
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
  SystemRandomSource random;
  Machine machine{fossil, clock, waiter, keyboard, screen, environment,
                  shell,  files, stop,   commands, random};
  Program program(machine);
  fossil.deviceFor = [&program](uint16_t port) {
    if (!program.start.hostLine.empty()) return program.start.hostLine;
    return program.settings.DEVICE.empty() ? "/dev/ttyS" + std::to_string(port)
                                           : program.settings.DEVICE;
  };
  console.SetLineDevice([&fossil, &program] {
    return fossil.deviceFor(static_cast<uint16_t>(program.settings.PORT));
  });
  // The host's own connection has no local console: its standard output may be the
  // caller, and its keys are the caller's.
  console.SetSilentWhen([&program] { return program.settings.onHostLine(); });
  try {
    RunProgram(program, commandTail);
  } catch (const RunEnded& end) {
    // Standard error on the caller's terminal is the caller's too.
    const bool onStdio = program.start.hostLine == kStdioLineName ||
                         program.settings.hostLine() == HostLine::kStdio;
    return Ended{end, onStdio ? "/dev/stdin"
                              : fossil.deviceFor(static_cast<uint16_t>(program.settings.PORT))};
  }
}

}  // namespace

int main(int argc, char** argv) {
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
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  const Ended ended = RunOnThisMachine(tail, stop);
  // After the screen is given back, so that a BBS that keeps a door's output keeps it.
  ReportOnStandardError(STDERR_FILENO, ended.end.reason, ended.lineDevice);
  return ended.end.code;
}
