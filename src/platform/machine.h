// The machine services the program leans on, as one bundle of references. `main`
// wires the real ones; tests wire fakes (tests/fakes/fake_machine.h).
#pragma once

#include "platform/clock.h"
#include "platform/command_runner.h"
#include "platform/dos_files.h"
#include "platform/environment.h"
#include "platform/fossil_driver.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/stop_flag.h"
#include "platform/waiter.h"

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
};

}  // namespace ringstay
