// Fixed pauses, and the one wait that counts ticks.
//
// Two units of time meet here. The clock ticks 18.2 times a second (kSecondsPerTick in
// platform/time/clock.h), and limits given in real seconds are counted in its ticks
// (ClockTicksIn). The program's fixed pauses have always counted 18 ticks as a second
// (kPauseTicksPerSecond), so a second of a pause is a little shorter than a real one.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace ringstay {

inline constexpr uint32_t kPauseTicksPerSecond = 18;

// Pauses a tick at a time until `ticks` have passed on the clock (counted across
// midnight) or `cut()` is true; `cut` is asked before every tick.
template <typename Cut>
void WaitTicks(Machine& m, uint32_t ticks, Cut cut) {
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < ticks && !cut()) m.waiter.Pause();
}

// The same wait that nothing cuts short, not even a stop.
void WaitTicks(Machine& m, uint32_t ticks);

// Fixed pauses, which a stop asked for by the BBS cuts short.
void DelayTicks(Machine& m, uint16_t ticks);
void DelaySeconds(Machine& m, uint16_t seconds);

}  // namespace ringstay
