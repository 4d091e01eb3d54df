// The polling point between the steps of the run.
#include "app/hot_keys.h"

#include "app/run_end.h"
#include "console/sysop_keys.h"
#include "modem/fossil.h"

namespace ringstay {

void PollHotKeys(Program& p) {
  if (p.machine.stop.raised) {
    // The BBS is ending the door: the caller stays on line and is not validated.
    p.machine.stop.raised = 0;
    FossilClose(p);
    ExitRun(p, 2);
  }
  Keyboard& keyboard = p.machine.keyboard;
  if (!keyboard.hotKeysEnabled() || p.inHotKey) return;
  switch (keyboard.TakeHotKey()) {
    case kKeyF1:
      p.inHotKey = true;
      SysopChat(p);
      p.inHotKey = false;
      break;
    case kKeyF2:
      p.inHotKey = true;
      DosShell(p);
      p.inHotKey = false;
      break;
    case kKeyF10:
      Twit(p);
    default:
      break;
  }
}

}  // namespace ringstay
