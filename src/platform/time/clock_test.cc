// The tick count of a time of day, around midnight in particular.
#include "platform/time/clock.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(Clock, TicksNeverRunBackBeforeMidnight) {
  uint32_t previous = 0;
  for (double seconds = 86399.0; seconds < 86400.0; seconds += 0.01) {
    const uint32_t ticks = TicksAt(seconds);
    EXPECT_GE(ticks, previous) << seconds;
    EXPECT_LT(ticks, kTicksPerDay) << seconds;
    previous = ticks;
  }
  EXPECT_EQ(TicksAt(0.0), 0u);
  EXPECT_EQ(TicksAt(60.0), 1092u);
}

TEST(Clock, AWaitThatSpansMidnightIsShort) {
  const float start = TimerSeconds(TicksAt(86399.95));
  const float now = TimerSeconds(TicksAt(0.2));
  EXPECT_LT(SecondsBetween(start, now), 1.0f);
}

}  // namespace
}  // namespace ringstay
