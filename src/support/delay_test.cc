// The fixed pauses, on virtual time.
#include "support/delay.h"

#include <gtest/gtest.h>

#include "fakes/fake_machine.h"

namespace ringstay {
namespace {

// Measures the pauses on a fake clock that moves one tick for each wait, so even the longest pause
// needs no real time. Covered are the early return for zero, the exact tick counts, and the wrap
// of the tick counter at midnight.
TEST(Delay, ZeroReturnsAtOnce) {
  FakeMachine m;
  const uint32_t start = m.clock.ticks;
  DelayTicks(m.machine, 0);
  DelaySeconds(m.machine, 0);
  EXPECT_EQ(m.clock.ticks, start);
  EXPECT_EQ(m.waiter.waits, 0u);
}

TEST(Delay, WaitsItsTicksWithEighteenToTheSecond) {
  const struct {
    bool seconds;
    uint16_t count;
    uint32_t ticks;
  } cases[] = {
      {false, 1, 1}, {false, 3, 3}, {true, 1, 18}, {true, 3, 54}, {true, 65535, 65535u * 18u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.seconds ? "seconds " : "ticks ") + std::to_string(c.count));
    FakeMachine m;
    m.clock.ticks = 1000;
    if (c.seconds) {
      DelaySeconds(m.machine, c.count);
    } else {
      DelayTicks(m.machine, c.count);
    }
    EXPECT_EQ(TicksBetween(1000, m.clock.ticks), c.ticks);
  }
}

TEST(Delay, CountsAcrossMidnight) {
  FakeMachine m;
  m.clock.Set(2026, 3, 5, 0, 0, 0);
  // Only the tick count is moved to five before midnight; the date stays on the 5th until the
  // clock wraps.
  m.clock.ticks = kTicksPerDay - 5;
  DelaySeconds(m.machine, 1);
  // Of the 18 ticks, 5 reach midnight and 13 fall in the new day.
  EXPECT_EQ(m.clock.ticks, 13u);
  EXPECT_EQ(m.clock.date.day, 6);

  m.clock.ticks = kTicksPerDay - 1;
  DelayTicks(m.machine, 3);
  EXPECT_EQ(m.clock.ticks, 2u);
}

}  // namespace
}  // namespace ringstay
