// Fixed pauses, counted in timer ticks across midnight. They sleep instead of spinning,
// and a stop asked for by the BBS cuts them short so that the next polling point comes
// at once.
#include "support/delay.h"

namespace ringstay {

void DelayTicks(Machine& m, uint16_t ticks) {
  if (ticks == 0) return;
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < ticks && !m.stop.raised) m.waiter.Pause();
}

void DelaySeconds(Machine& m, uint16_t seconds) {
  if (seconds == 0) return;
  // 18 ticks stand for a second, as the program always counted them.
  const uint32_t ticks = static_cast<uint32_t>(seconds) * 18u;
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < ticks && !m.stop.raised) m.waiter.Pause();
}

}  // namespace ringstay
