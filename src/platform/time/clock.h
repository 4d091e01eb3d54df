// Time as the PC gave it: the 18.2 Hz tick count since midnight and the local date.
#pragma once

#include <cmath>
#include <cstdint>

namespace ringstay {

inline constexpr uint32_t kTicksPerDay = 1573040;  // the BIOS count restarts here
// The clock's tick: 18.2 of them a second. (The program's fixed pauses count 18 ticks as
// a second: kPauseTicksPerSecond, support/delay.h.)
inline constexpr double kSecondsPerTick = 65536.0 / 1193182.0;

struct DateTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Ticks since local midnight, 0 .. kTicksPerDay - 1.
  virtual uint32_t Ticks() = 0;
  virtual DateTime Now() = 0;
};

// The tick count at a local time of day. The PC's 18.2 Hz count falls 0.14 s short of
// a whole day; those last moments read as the day's last tick, so that the count never
// runs back just before midnight (a wait would take that for a day gone by).
inline uint32_t TicksAt(double secondsSinceMidnight) {
  const auto ticks = static_cast<uint32_t>(secondsSinceMidnight / kSecondsPerTick);
  return ticks < kTicksPerDay ? ticks : kTicksPerDay - 1;
}

// Ticks from `start` to `now`, counted across the midnight restart.
inline uint32_t TicksBetween(uint32_t start, uint32_t now) {
  return now >= start ? now - start : now + kTicksPerDay - start;
}

// The clock's ticks in `seconds` of real time, rounded up: how a limit given in seconds
// (a lock wait, the validation command's run) is counted on the clock.
inline uint32_t ClockTicksIn(double seconds) {
  return static_cast<uint32_t>(std::ceil(seconds / kSecondsPerTick));
}

// The seconds-since-midnight reading with tick resolution (single precision).
inline float TimerSeconds(uint32_t ticks) {
  return static_cast<float>(ticks * kSecondsPerTick);
}

// Seconds from `start` to `now` on the seconds-since-midnight clock, across midnight.
inline float SecondsBetween(float start, float now) {
  return now >= start ? now - start : now + 86400.0f - start;
}

}  // namespace ringstay
