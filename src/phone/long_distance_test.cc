// The number as dialled, and the long-distance hours.
#include "phone/long_distance.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

Settings WithAreaCodes(bool strip) {
  Settings settings;
  settings.AREACODE = {"555", "556", "", "", ""};
  settings.areaCodeCount = 2;
  settings.YOURCODELD = strip ? YourCodeLd::kStrip : YourCodeLd::kNoStrip;
  return settings;
}

// The own code goes if the call is local or stripping is on, so 555 with 'N' is cut even without
// stripping. A neighbouring code needs both conditions, so 556 with 'Y' keeps its code in either
// mode.
TEST(DialStringFor, AreaCodeCutAndLongDistancePrefix) {
  const struct {
    bool strip;
    const char* number;
    char answer;
    const char* expected;
  } kCases[] = {
      {true, "5551234567", 'N', "1234567"},
      {true, "5551234567", 'Y', "11234567"},  // own code cut, then the "1"
      {true, "5561234567", 'N', "1234567"},
      {true, "5561234567", 'Y', "15561234567"},
      {true, "7771234567", 'N', "7771234567"},
      {true, "7771234567", 'Y', "17771234567"},
      {true, "1234567", 'Y', "11234567"},
      {true, "1234567", 'N', "1234567"},
      {true, "555123456", 'N', "555123456"},  // under ten digits nothing is cut
      {true, "55512345678", 'N', "2345678"},  // the last seven of a longer number
      {false, "5551234567", 'N', "1234567"},
      {false, "5551234567", 'Y', "15551234567"},
      {false, "5561234567", 'N', "5561234567"},
      {false, "5561234567", 'Y', "15561234567"},
  };
  for (const auto& c : kCases) {
    // The rows share one assertion, so the trace tells which failed; the suffix separates rows
    // that differ only in `strip`.
    SCOPED_TRACE(std::string(c.number) + " " + c.answer + (c.strip ? "" : " NOSTRIP"));
    EXPECT_EQ(c.expected, DialStringFor(WithAreaCodes(c.strip), c.number, c.answer));
  }
}

// The number's first three characters are compared with the whole code: "555" is not "55", and
// "556" is not "5561", so neither number is cut.
TEST(DialStringFor, AreaCodeMatchesOnlyExactly) {
  Settings settings;
  settings.AREACODE = {"55", "5561", "", "", ""};
  settings.areaCodeCount = 2;
  EXPECT_EQ("5551234567", DialStringFor(settings, "5551234567", 'N'));
  EXPECT_EQ("5561234567", DialStringFor(settings, "5561234567", 'N'));
}

// The "1" is added outside the area-code step, so 'Y' still gets its prefix.
TEST(DialStringFor, NoAreaCodesCutsNothing) {
  Settings settings;
  EXPECT_EQ("5551234567", DialStringFor(settings, "5551234567", 'N'));
  EXPECT_EQ("15551234567", DialStringFor(settings, "5551234567", 'Y'));
}

// Both ends of the window are allowed: with 2300 to 800, the times 800 and 2300 pass while 801 and
// 2259 are refused. With 900 to 1700 no time is both below the start and above the stop, so
// nothing is refused.
TEST(OutsideLongDistanceHours, WindowThroughMidnight) {
  const struct {
    bool given;
    int start;
    int stop;
    int now;
    bool refused;
  } kCases[] = {
      {true, 2300, 800, 801, true},   {true, 2300, 800, 2259, true},
      {true, 2300, 800, 800, false},  {true, 2300, 800, 2300, false},
      {true, 2300, 800, 300, false},  {true, 2300, 800, 0, false},
      {true, 2300, 0, 2300, false},   {true, 2300, 0, 2359, false},
      {true, 2300, 0, 0, false},      {true, 2300, 0, 1, true},
      {true, 2300, 0, 2259, true},    {true, 900, 1700, 300, false},
      {true, 900, 1700, 1200, false}, {true, 900, 1700, 2000, false},
      {false, 0, 800, 1200, false},  // LDSTOP alone does nothing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.stop) + " at " +
                 std::to_string(c.now));
    Settings settings;
    settings.ldHoursGiven = c.given;
    settings.LDSTART = static_cast<int16_t>(c.start);
    settings.LDSTOP = static_cast<int16_t>(c.stop);
    EXPECT_EQ(c.refused, OutsideLongDistanceHours(settings, c.now));
  }
}

}  // namespace
}  // namespace ringstay
