// Fixed pauses, counted in timer ticks across midnight. They sleep instead of spinning,
// and a stop asked for by the BBS cuts them short so that the next polling point comes
// at once.
#include "support/delay.h"

namespace ringstay {

void WaitTicks(Machine& m, uint32_t ticks) {
  WaitTicks(m, ticks, [] { return false; });
}

void DelayTicks(Machine& m, uint16_t ticks) {
  if (ticks == 0) return;
  WaitTicks(m, ticks, [&m] { return m.stop.raised != 0; });
}

void DelaySeconds(Machine& m, uint16_t seconds) {
  if (seconds == 0) return;
  WaitTicks(m, seconds * kPauseTicksPerSecond, [&m] { return m.stop.raised != 0; });
}

}  // namespace ringstay
