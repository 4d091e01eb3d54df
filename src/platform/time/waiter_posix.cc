// poll()-based waiting, so that a program waiting for a caller holds no core.
#include "platform/time/waiter_posix.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ringstay {

void PosixWaiter::RemoveInput(int fd) { std::erase(fds_, fd); }

void PosixWaiter::Housekeeping(WaitKind kind) {
  for (auto& work : housekeeping_) work(kind);
}

double PosixWaiter::SecondsToNextTick() const {
  const double now = clock_.SecondsSinceMidnight();
  const double next = (std::floor(now / kSecondsPerTick) + 1) * kSecondsPerTick;
  return std::clamp(next - now, 0.0005, kSecondsPerTick);
}

bool PosixWaiter::FoundReadable(int fd) const {
  return std::find(readable_.begin(), readable_.end(), fd) != readable_.end();
}

void PosixWaiter::AwaitInput() {
  readable_.clear();
  Housekeeping(WaitKind::kInput);
  const bool afterPause = std::exchange(afterPause_, false);
  const bool buffered =
      std::any_of(buffered_.begin(), buffered_.end(), [](auto& hasInput) { return hasInput(); });
  if (afterPause || buffered) {
    outputFd_ = -1;
    return;
  }
  std::vector<pollfd> polls;
  for (int fd : fds_) polls.push_back(pollfd{fd, POLLIN, 0});
  if (outputFd_ >= 0) polls.push_back(pollfd{outputFd_, POLLOUT, 0});
  const int timeoutMs = static_cast<int>(std::ceil(SecondsToNextTick() * 1000));
  ++inputWaits_;
  if (::poll(polls.data(), polls.size(), timeoutMs) > 0) {
    for (const pollfd& each : polls) {
      if ((each.revents & (POLLIN | POLLHUP | POLLERR)) != 0) readable_.push_back(each.fd);
    }
  }
  outputFd_ = -1;
}

void PosixWaiter::AwaitOutput(int fd, double seconds) {
  Housekeeping(WaitKind::kOutput);
  afterPause_ = false;
  pollfd output{fd, POLLOUT, 0};
  const double limit = std::clamp(seconds, 0.0005, SecondsToNextTick());
  ::poll(&output, fd >= 0 ? 1 : 0, static_cast<int>(std::ceil(limit * 1000)));
}

void PosixWaiter::Pause() {
  Housekeeping(WaitKind::kPause);
  const double seconds = SecondsToNextTick();
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  ::nanosleep(&pause, nullptr);
  afterPause_ = true;
}

void PosixWaiter::PauseFor(double seconds) {
  Housekeeping(WaitKind::kPause);
  if (seconds <= 0) return;
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  ::nanosleep(&pause, nullptr);
  afterPause_ = true;
}

}  // namespace ringstay
