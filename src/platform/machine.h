// The machine services the program leans on, as one bundle of references. `main`
// wires the real ones; tests wire fakes (tests/fakes/fake_machine.h).
#pragma once

#include "platform/files/dos_files.h"
#include "platform/process/command_runner.h"
#include "platform/process/environment.h"
#include "platform/process/shell.h"
#include "platform/process/stop_flag.h"
#include "platform/random/random_source.h"
#include "platform/serial/fossil_driver.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/time/clock.h"
#include "platform/time/waiter.h"

namespace ringstay {

struct Machine {
  FossilDriver& fossil;
  Clock& clock;
  Waiter& waiter;
  Keyboard& keyboard;
  Screen& screen;
  Environment& environment;
  Shell& shell;
  DosFiles& files;
  StopFlag& stop;
  CommandRunner& commands;
  RandomSource& random;
};

}  // namespace ringstay
