// The run's polling point: a pending F1, F2 or F10 runs its handler here, a stop asked
// for by the BBS (SIGHUP, SIGTERM) or the sysop (SIGINT) ends the run, and a caller who
// goes after the validation was committed completes it.
#pragma once

#include "io/poll_point.h"

namespace ringstay {

struct Program;

class HotKeys : public PollPoint {
 public:
  explicit HotKeys(Program& program) : p_(program) {}
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  void Poll() override;
  // Ends the run when a stop has been asked for and the run is not already ending.
  void TakeStop() override;
  void CallerGone() override;

 private:
  Program& p_;
};

}  // namespace ringstay
