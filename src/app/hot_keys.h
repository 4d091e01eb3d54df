// The run's polling point: a pending F1, F2 or F10 runs its handler here, a stop asked
// for by the BBS (SIGHUP, SIGTERM) or the sysop (SIGINT) ends the run as the run's phase
// says, and a caller who goes after the validation was committed completes it.
#pragma once

#include <string>

#include "app/run_phase.h"
#include "console/console_state.h"
#include "io/poll_point.h"
#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

class HotKeys : public PollPoint {
 public:
  // The handlers' parts: the console for the chat and the shell, the command processor
  // the shell runs, the record the twit saves. The spine, which holds the hot keys as its
  // polling point, may be built after them; nothing is polled before it is.
  HotKeys(Spine& io, RunPhase& phase, ConsoleState& console, CallerRecord& record,
          const std::string& commandProcessor)
      : io_(io),
        phase_(phase),
        console_(console),
        record_(record),
        commandProcessor_(commandProcessor) {}
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  void Poll() override;
  // Ends the run when a stop has been asked for and the run is not already ending.
  void TakeStop() override;
  void CallerGone() override;

 private:
  Spine& io_;
  RunPhase& phase_;
  ConsoleState& console_;
  CallerRecord& record_;
  const std::string& commandProcessor_;
};

}  // namespace ringstay
