// Virtual time: it stands still until the program waits, then advances a tick at a time.
#pragma once

#include "platform/time/clock.h"

namespace ringstay {

class FakeClock : public Clock {
 public:
  uint32_t Ticks() override { return ticks; }
  DateTime Now() override;

  // Local time of day as hh:mm:ss (ticks rounded up so Now() shows that second).
  void Set(int year, int month, int day, int hour, int minute, int second);
  void Advance(uint32_t n);

  DateTime date;  // the day; its time fields are ignored
  uint32_t ticks = 0;
};

}  // namespace ringstay
