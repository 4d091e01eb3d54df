// Virtual time for tests.
#include "fakes/fake_clock.h"

#include <chrono>
#include <cmath>

namespace ringstay {

// Keeps a calendar day and a tick count apart and joins them only when the time is asked for. Now
// derives hour, minute and second from the ticks, Set fills both parts, and Advance moves the
// ticks and rolls the day over at midnight.
DateTime FakeClock::Now() {
  DateTime now = date;
  const auto seconds = static_cast<int>(ticks * kSecondsPerTick);
  now.hour = seconds / 3600;
  now.minute = seconds / 60 % 60;
  now.second = seconds % 60;
  return now;
}

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second) {
  date = DateTime{year, month, day, 0, 0, 0};
  const double seconds = hour * 3600.0 + minute * 60.0 + second;
  // Now truncates, so rounding down here could show the second before the one that was set.
  ticks = static_cast<uint32_t>(std::ceil(seconds / kSecondsPerTick));
}

void FakeClock::Advance(uint32_t n) {
  ticks += n;
  // The loop lets one large step cross several midnights.
  while (ticks >= kTicksPerDay) {
    ticks -= kTicksPerDay;
    using namespace std::chrono;
    // Adding a day to sys_days carries over month and year ends, so 31 December becomes 1 January.
    const sys_days next = sys_days{year_month_day{year{date.year}, month{static_cast<unsigned>(date.month)},
                                                  day{static_cast<unsigned>(date.day)}}} + days{1};
    const year_month_day ymd{next};
    date.year = static_cast<int>(ymd.year());
    date.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    date.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  }
}

}  // namespace ringstay
