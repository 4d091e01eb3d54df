// poll()-based waiting, so that a program waiting for a caller holds no core.
#include "platform/waiter_posix.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>

namespace ringstay {

// Runs the housekeeping callbacks, then blocks in poll() or nanosleep() until about the next timer
// tick. An input wait skips poll() when a source already holds buffered data, which its descriptor
// would not report.
void PosixWaiter::RemoveInput(int fd) { std::erase(fds_, fd); }

void PosixWaiter::Housekeeping() {
  for (auto& work : housekeeping_) work();
}

double PosixWaiter::SecondsToNextTick() const {
  const double now = clock_.SecondsSinceMidnight();
  const double next = (std::floor(now / kSecondsPerTick) + 1) * kSecondsPerTick;
  return std::clamp(next - now, 0.0005, kSecondsPerTick);
}

void PosixWaiter::AwaitInput() {
  Housekeeping();
  for (auto& hasInput : buffered_) {
    if (hasInput()) return;
  }
  std::vector<pollfd> polls;
  for (int fd : fds_) polls.push_back(pollfd{fd, POLLIN, 0});
  if (outputFd_ >= 0) polls.push_back(pollfd{outputFd_, POLLOUT, 0});
  // Rounded up: 0.0005 s becomes 1 ms, where truncation would give 0 and poll() would not block.
  const int timeoutMs = static_cast<int>(std::ceil(SecondsToNextTick() * 1000));
  ::poll(polls.data(), polls.size(), timeoutMs);
  // Lasts for one poll() only; the early return above leaves it set.
  outputFd_ = -1;
}

void PosixWaiter::AwaitOutput(int fd, double seconds) {
  Housekeeping();
  pollfd output{fd, POLLOUT, 0};
  // SecondsToNextTick() is at least 0.0005, so the bounds stay in order.
  const double limit = std::clamp(seconds, 0.0005, SecondsToNextTick());
  ::poll(&output, fd >= 0 ? 1 : 0, static_cast<int>(std::ceil(limit * 1000)));
}

void PosixWaiter::Pause() {
  Housekeeping();
  const double seconds = SecondsToNextTick();
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  ::nanosleep(&pause, nullptr);
}

void PosixWaiter::PauseFor(double seconds) {
  Housekeeping();
  if (seconds <= 0) return;
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  ::nanosleep(&pause, nullptr);
}

}  // namespace ringstay
