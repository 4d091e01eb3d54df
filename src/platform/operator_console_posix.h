// The local console of the real machine: the operator's terminal when standard output
// is one that ncurses can drive, otherwise standard output as a log of the screen and
// no keyboard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/headless_console.h"
#include "platform/screen.h"
#include "platform/terminal_ncurses.h"
#include "platform/waiter_posix.h"

namespace ringstay {

class OperatorConsole {
 public:
  // `screen` and `waiter` must outlive the console. Whatever ends the program, the
  // terminal gets its modes back when the console is destroyed (or, on a crash, by the
  // terminal guard).
  OperatorConsole(Screen& screen, PosixWaiter& waiter);

  KeyboardDevice& keys();
  NcursesTerminal* terminal() { return terminal_.get(); }  // null without a terminal

  // The serial line's device as the program knows it now: no keys are read from the
  // terminal while it is that line.
  void SetLineDevice(std::function<std::string()> lineDevice);

 private:
  std::unique_ptr<NcursesTerminal> terminal_;
  std::unique_ptr<TerminalKeyboard> terminalKeys_;
  NoKeyboard noKeys_;
};

}  // namespace ringstay
