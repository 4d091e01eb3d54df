// The local console of the real machine: the operator's terminal when standard output
// is one that ncurses can drive, otherwise standard output as a log of the screen and
// no keyboard, or nothing at all when standard output is the caller's line itself or the
// caller is on the host's own connection.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/screen.h"
#include "platform/terminal/terminal_ncurses.h"
#include "platform/time/waiter_posix.h"

namespace ringstay {

class OperatorConsole {
 public:
  // `screen` and `waiter` must outlive the console. The terminal is taken over only
  // when the screen is first shown or a key first looked for, once the configuration
  // has said which line is the caller's. Whatever ends the program, the terminal gets
  // its modes back when the console is destroyed (or, on a crash, by the terminal guard).
  OperatorConsole(Screen& screen, PosixWaiter& waiter);
  ~OperatorConsole();
  OperatorConsole(const OperatorConsole&) = delete;
  OperatorConsole& operator=(const OperatorConsole&) = delete;

  KeyboardDevice& keys() { return keys_; }
  NcursesTerminal* terminal();  // null without a terminal

  // The serial line's device as the program knows it now: a terminal that is that line
  // is the caller's, never the operator's.
  void SetLineDevice(std::function<std::string()> lineDevice);
  // Whether the console is to show nothing and take no keys, as the program knows it
  // when the console settles (at the first wait, once the configuration has been read).
  void SetSilentWhen(std::function<bool()> silent) { silent_ = std::move(silent); }

 private:
  class Keys : public KeyboardDevice {
   public:
    explicit Keys(OperatorConsole& console) : console_(console) {}
    bool Poll(uint16_t& key) override;

   private:
    OperatorConsole& console_;
  };

  // Decides, once, how the screen is shown, and takes the terminal over if it is used.
  void Settle();

  Screen& screen_;
  PosixWaiter& waiter_;
  std::function<std::string()> lineDevice_;
  std::function<bool()> silent_;
  bool settled_ = false;
  std::unique_ptr<NcursesTerminal> terminal_;
  std::unique_ptr<TerminalKeyboard> terminalKeys_;
  std::unique_ptr<HeadlessMirror> mirror_;  // without a terminal
  Keys keys_{*this};
};

}  // namespace ringstay
