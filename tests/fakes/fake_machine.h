// A complete fake machine over a temporary folder, for unit and scenario tests.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_fossil.h"
#include "fakes/faulty_file_system.h"
#include "platform/machine.h"

namespace ringstay {

class FakeKeyboardDevice : public KeyboardDevice {
 public:
  bool Poll(uint16_t& key) override {
    if (onPoll) onPoll();
    if (keys.empty()) return false;
    key = keys.front();
    keys.pop_front();
    return true;
  }
  void Type(const std::string& text) {
    for (char ch : text) keys.push_back(static_cast<uint8_t>(ch));
  }
  std::deque<uint16_t> keys;
  // Runs at every poll: a test's operator who presses a key at the right moment.
  std::function<void()> onPoll;
};

class FakeEnvironment : public Environment {
 public:
  std::vector<std::string> Strings() const override { return strings; }
  std::vector<std::string> strings;
};

class FakeShell : public Shell {
 public:
  std::string Run(const std::string& program, const std::string& tail) override {
    runs.emplace_back(program, tail);
    return failure;
  }
  std::vector<std::pair<std::string, std::string>> runs;
  std::string failure;  // non-empty: the shell cannot be started
};

// Random bytes a test chooses: those it queued, then a counter's, so that every run of a
// test draws the same.
class FakeRandomSource : public RandomSource {
 public:
  std::string Fill(uint8_t* bytes, size_t count) override {
    ++fills;
    if (!failure.empty()) return failure;
    for (size_t i = 0; i < count; ++i) {
      if (!queued.empty()) {
        bytes[i] = queued.front();
        queued.pop_front();
      } else {
        bytes[i] = next_++;
      }
    }
    return {};
  }
  // Queues the bytes that make the next draw of a code `value` (below 4294000000).
  void QueueWord(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      queued.push_back(static_cast<uint8_t>(value >> shift));
  }
  std::deque<uint8_t> queued;
  std::string failure;  // non-empty: the source fails
  int fills = 0;

 private:
  uint8_t next_ = 1;
};

class FakeMachine;

// Each wait is one tick of virtual time, after which scripted replies arrive.
class FakeWaiter : public Waiter {
 public:
  explicit FakeWaiter(FakeMachine& machine) : machine_(machine) {}
  void AwaitInput() override;
  void Pause() override;
  void PauseFor(double seconds) override;  // a tick, as every wait here
  uint64_t waits = 0;
  std::vector<double> pausesFor;  // the length of every PauseFor
  // Runs at every wait after the clock moved and before replies arrive: a test's own
  // schedule of arrivals (the fuzz targets feed the line and the keyboard from it).
  std::function<void()> onWait;

 private:
  FakeMachine& machine_;
};

// A scripted command: what it writes, and how it ends or that it never does. Each
// wait for it is one tick of virtual time.
// The value of `name` in a started command's environment; "(unset)" when it has none.
inline std::string EnvironmentValue(const CommandSpec& command, const std::string& name) {
  for (const std::string& entry : command.environment) {
    if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
  }
  return "(unset)";
}

class FakeCommandRunner : public CommandRunner {
 public:
  explicit FakeCommandRunner(Waiter& waiter) : waiter_(waiter) {}
  std::string Start(const CommandSpec& command) override {
    started.push_back(command);
    if (onStart) onStart(command);
    running = startFailure.empty();
    unread_ = output;
    return startFailure;
  }
  bool Wait(std::string& written, CommandEnd& ended) override {
    waiter_.Pause();
    written += unread_;
    unread_.clear();
    if (hangs) return false;
    running = false;
    ended = end;
    return true;
  }
  void Stop() override {
    ++stops;
    running = false;
    if (onStop) onStop();
  }

  std::vector<CommandSpec> started;
  std::function<void(const CommandSpec&)> onStart;  // a test's look at the world then
  std::function<void()> onStop;
  std::string startFailure;  // non-empty: the command cannot be started
  std::string output;
  CommandEnd end{true, 0, 0};
  bool hangs = false;
  bool running = false;
  int stops = 0;

 private:
  Waiter& waiter_;
  std::string unread_;
};

class FakeMachine {
 public:
  FakeMachine();
  ~FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void WriteFile(const std::string& name, const std::string& content) const;
  std::string ReadFile(const std::string& name) const;  // "" when missing
  bool HasFile(const std::string& name) const;

  std::string dir;
  FakeClock clock;
  FakeWaiter waiter{*this};
  FakeKeyboardDevice keys;
  Keyboard keyboard{keys, waiter};
  Screen screen;
  FakeFossil fossil{keyboard, screen, waiter};
  FakeEnvironment environment;
  FakeShell shell;
  // The real file system under the faults a test sets (none unless it does).
  FaultyFileSystem disk{RealFileSystem()};
  DosFiles files;
  StopFlag stop;
  FakeCommandRunner commands{waiter};
  FakeRandomSource random;
  Machine machine{fossil, clock, waiter, keyboard, screen, environment,
                  shell,  files, stop,   commands, random};
};

}  // namespace ringstay
