// The wait for another node's lock on a shared file (the directory, the bad-number
// list). Another node holds one only for a search or a write, but on a busy machine that
// can take a while: a node waits long before it gives up, tells a caller who is kept
// waiting, and logs a long wait so that the sysop sees a machine that is too slow.
#pragma once

#include <cstdint>
#include <string>

#include "io/spine.h"
#include "platform/files/dos_files.h"
#include "platform/files/random_file.h"

namespace ringstay {

inline constexpr int kLockWaitSeconds = 30;
// After this long the caller is told once, and the wait is logged when it ends.
inline constexpr int kLockPatienceSeconds = 2;

class LockWait {
 public:
  // `name` is the setting's file name, as the log names it. With `tellCaller` a caller
  // kept waiting past the patience is told "One moment, please..."; with `stopCutsWait`
  // a stop asked for meanwhile ends the wait.
  LockWait(Spine& io, std::string name, bool tellCaller, bool stopCutsWait);

  // Tries for the lock once a tick until it is had, the wait's time (counted from the
  // construction) is up, or a stop cuts it short. The error says why it was not had.
  FileStatus Lock(RandomFile& file, bool exclusive);
  bool timeUp() const;
  // "Waited N s for the lock on " + name, once, when the wait was longer than the
  // patience. Called when the wait is over, whether the lock was had or not.
  void LogIfLong();

 private:
  uint32_t Waited() const;

  Spine& io_;
  std::string name_;
  bool tellCaller_;
  bool stopCutsWait_;
  uint32_t start_;
  bool told_ = false;
  bool logged_ = false;
};

}  // namespace ringstay
