// Blocking waits for the real machine: poll() on the serial line and the terminal for at
// most one tick, and sleeps to the next tick boundary inside delays.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/time/clock_posix.h"
#include "platform/time/waiter.h"

namespace ringstay {

// What a wait is for, so that the work done before it does only what that wait needs.
enum class WaitKind { kInput, kPause, kOutput };

class PosixWaiter : public Waiter {
 public:
  explicit PosixWaiter(RealClock& clock) : clock_(clock) {}

  // The first wait for input after a pause returns at once: the program has just slept
  // to a tick's start, so the loop that asks cannot be spinning, and a byte that is not
  // there now (a modem that has fallen silent) would only cost it the tick. A further
  // wait before the next pause sleeps as usual.
  void AwaitInput() override;
  void Pause() override;
  void PauseFor(double seconds) override;

  // Sources of input: a readable descriptor ends a wait; a source that already holds
  // buffered input ends it before it starts.
  void AddInput(int fd) { fds_.push_back(fd); }
  void RemoveInput(int fd);
  void AddBuffered(std::function<bool()> hasInput) { buffered_.push_back(std::move(hasInput)); }
  // Work done before every wait: moving the line's output on, refreshing the screen.
  void AddHousekeeping(std::function<void(WaitKind)> work) {
    housekeeping_.push_back(std::move(work));
  }
  // An output that is still draining: the coming input wait also ends when this
  // descriptor is writable. Set by the housekeeping, for the wait it runs before.
  void SetPendingOutput(int fd) { outputFd_ = fd; }
  // Whether the last input wait found `fd` readable (false when it did not poll).
  bool FoundReadable(int fd) const;
  // How many input waits have polled so far.
  uint64_t inputWaits() const { return inputWaits_; }
  // The line's output is still draining and nobody is reading: runs the housekeeping,
  // then waits until `fd` is writable (fd >= 0) or `seconds` have passed, at most to the
  // next tick. Input does not end this wait: input left unread would make it spin.
  void AwaitOutput(int fd, double seconds);

 private:
  void Housekeeping(WaitKind kind);
  double SecondsToNextTick() const;
  RealClock& clock_;
  std::vector<int> fds_;
  std::vector<std::function<bool()>> buffered_;
  std::vector<std::function<void(WaitKind)>> housekeeping_;
  int outputFd_ = -1;
  bool afterPause_ = false;    // nothing but pauses since the last wait of another kind
  std::vector<int> readable_;  // what the last input wait found readable
  uint64_t inputWaits_ = 0;
};

}  // namespace ringstay
