// The polling point, as the spine sees it. The program above fills it in (the sysop's
// hot keys and the BBS's stop); the caller's input and output, the text files and the
// loops of the steps call it, and never need to know what it runs.
#pragma once

namespace ringstay {

class PollPoint {
 public:
  virtual ~PollPoint() = default;
  // Between two steps, on every pass of an input or dialling loop and before every
  // character sent to the caller: a pending hot key runs its handler, which returns to
  // this very point, and a stop asked for by the BBS ends the run.
  virtual void Poll() = 0;
  // The stop alone, for waits that must not run a hot-key handler.
  virtual void TakeStop() = 0;
  // The caller has gone or stopped answering. Once the validation is committed (the
  // number recorded and the upgrade saved), that completes it and ends the run;
  // otherwise it returns, and the run ends as the caller's input says.
  virtual void CallerGone() = 0;
};

}  // namespace ringstay
