// Where a DOS machine would spin, this one blocks briefly instead.
#pragma once

namespace ringstay {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Nothing to report: wait until the line or the terminal may have input, at most
  // one timer tick. Returns at once when input is already waiting.
  virtual void AwaitInput() = 0;
  // A pause inside a delay: sleep about one tick, whatever arrives meanwhile.
  virtual void Pause() = 0;
  // A designed pause shorter than a tick: sleep `seconds`, whatever arrives meanwhile.
  virtual void PauseFor(double seconds) = 0;
};

}  // namespace ringstay
