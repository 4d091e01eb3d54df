// Blocking waits for the real machine: poll() on the serial line and the terminal for at
// most one tick, and sleeps to the next tick boundary inside delays.
#pragma once

#include <functional>
#include <vector>

#include "platform/clock_posix.h"
#include "platform/waiter.h"

namespace ringstay {

class PosixWaiter : public Waiter {
 public:
  explicit PosixWaiter(RealClock& clock) : clock_(clock) {}

  void AwaitInput() override;
  void Pause() override;
  void PauseFor(double seconds) override;

  // Sources of input: a readable descriptor ends a wait; a source that already holds
  // buffered input ends it before it starts.
  void AddInput(int fd) { fds_.push_back(fd); }
  void RemoveInput(int fd);
  void AddBuffered(std::function<bool()> hasInput) { buffered_.push_back(std::move(hasInput)); }
  // Work done before every wait: pumping the transmit buffer, refreshing the screen.
  void AddHousekeeping(std::function<void()> work) { housekeeping_.push_back(std::move(work)); }
  // An output that is still draining: a wait also ends when this descriptor is writable.
  void SetPendingOutput(int fd) { outputFd_ = fd; }
  // The line's output is still draining and nobody is reading: runs the housekeeping,
  // then waits until `fd` is writable (fd >= 0) or `seconds` have passed, at most to the
  // next tick. Input does not end this wait: input left unread would make it spin.
  void AwaitOutput(int fd, double seconds);

 private:
  void Housekeeping();
  double SecondsToNextTick() const;
  RealClock& clock_;
  std::vector<int> fds_;
  std::vector<std::function<bool()>> buffered_;
  std::vector<std::function<void()>> housekeeping_;
  int outputFd_ = -1;
};

}  // namespace ringstay
