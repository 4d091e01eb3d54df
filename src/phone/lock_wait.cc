// The lock wait, on the program's clock a tick at a time, so that a test of a lock that
// cannot be had runs in virtual time.
#include "phone/lock_wait.h"

#include <cmath>

#include "io/caller_output.h"
#include "log/log_writer.h"
#include "platform/files/random_file.h"
#include "support/text_codes.h"

namespace ringstay {

LockWait::LockWait(Spine& io, std::string name, bool tellCaller, bool stopCutsWait)
    : io_(io),
      name_(std::move(name)),
      tellCaller_(tellCaller),
      stopCutsWait_(stopCutsWait),
      start_(io.machine.clock.Ticks()) {}

uint32_t LockWait::Waited() const { return TicksBetween(start_, io_.machine.clock.Ticks()); }

bool LockWait::timeUp() const { return Waited() >= ClockTicksIn(kLockWaitSeconds); }

FileStatus LockWait::Lock(RandomFile& file, bool exclusive) {
  Machine& m = io_.machine;
  for (;;) {
    bool held = false;
    const FileStatus tried = file.TryLock(exclusive, held);
    if (tried.ok() || !held) return tried;
    if (stopCutsWait_ && m.stop.raised) return tried;
    if (timeUp()) return tried;
    if (tellCaller_ && !told_ && Waited() >= ClockTicksIn(kLockPatienceSeconds)) {
      told_ = true;
      SendAndDrain(io_, std::string(kCrLf) + "One moment, please...");
      continue;  // the message took time of its own: the lock may be free by now
    }
    m.waiter.Pause();
  }
}

void LockWait::LogIfLong() {
  const uint32_t waited = Waited();
  if (logged_ || waited <= ClockTicksIn(kLockPatienceSeconds)) return;
  logged_ = true;
  const long seconds = std::lround(waited * kSecondsPerTick);
  io_.log.Write(LogEntry{' ', "Waited " + std::to_string(seconds) + " s for the lock on " + name_});
}

}  // namespace ringstay
