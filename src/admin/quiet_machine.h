// A machine that does nothing visible, so the configuration can be read with the
// program's own reader outside a session: no serial line, no screen, no keyboard.
#pragma once

#include <string>

#include "platform/machine.h"

namespace ringstay {

// An idle driver that accepts everything: characters are taken, output is always
// sent, no key and no input ever waits.
class QuietFossil : public FossilDriver {
 public:
  uint16_t Call(uint16_t request, uint16_t port) override;
};

class QuietClock : public Clock {
 public:
  uint32_t Ticks() override { return 0; }
  DateTime Now() override { return {}; }
};

class QuietWaiter : public Waiter {
 public:
  void AwaitInput() override {}
  void Pause() override {}
};

class NoKeys : public KeyboardDevice {
 public:
  bool Poll(uint16_t&) override { return false; }
};

class NoEnvironment : public Environment {
 public:
  std::vector<std::string> Strings() const override { return {}; }
};

class NoShell : public Shell {
 public:
  std::string Run(const std::string&, const std::string&) override { return "no shell here"; }
};

class NoCommands : public CommandRunner {
 public:
  std::string Start(const CommandSpec&) override { return "no commands here"; }
  bool Wait(std::string&, CommandEnd&) override { return true; }
  void Stop() override {}
};

struct QuietMachine {
  // Relative file names are taken from `folder` ("" is the current directory).
  explicit QuietMachine(std::string folder = {}) : files(std::move(folder)) {}
  QuietMachine(const QuietMachine&) = delete;
  QuietMachine& operator=(const QuietMachine&) = delete;

  QuietFossil fossil;
  QuietClock clock;
  QuietWaiter waiter;
  NoKeys keys;
  Keyboard keyboard{keys, waiter};
  Screen screen;
  NoEnvironment environment;
  NoShell shell;
  DosFiles files;
  StopFlag stop;
  NoCommands commands;
  Machine machine{fossil, clock,  waiter, keyboard, screen,
                  environment, shell, files,  stop,     commands};
};

}  // namespace ringstay
