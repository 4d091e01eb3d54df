// The real clock: local time, read from the system.
#pragma once

#include "platform/time/clock.h"

namespace ringstay {

class RealClock : public Clock {
 public:
  uint32_t Ticks() override;
  DateTime Now() override;
  // Local seconds since midnight with sub-second precision.
  double SecondsSinceMidnight() const;
};

// Seconds on a clock that only moves forward, for the line's own timing (how long output
// has stood still, when the last byte has crossed the wire).
double MonotonicSeconds();

}  // namespace ringstay
