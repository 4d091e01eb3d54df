// The long-distance question and the sysop's long-distance policy.
#include <gtest/gtest.h>

#include "scenario/phone_run.h"

namespace ringstay {
namespace {

class PhoneLongDistance : public PhoneRun {
 protected:
  PhoneLongDistance() {
    p.settings.AREACODE = {"555", "556", "", "", ""};
    p.settings.areaCodeCount = 2;
    p.settings.LDGOODBYE = "ldbye.txt";
    m.WriteFile("ldbye.txt", "No long distance, sorry.\r\nCall again.\r\n");
  }
  void RefuseAlways() { p.settings.LONGDISTANCE = LongDistance::kNoLdCall; }
  void Hours(int start, int stop) {
    p.settings.ldHoursGiven = true;
    p.settings.LDSTART = static_cast<int16_t>(start);
    p.settings.LDSTOP = static_cast<int16_t>(stop);
  }
};

TEST_F(PhoneLongDistance, QuestionRepeatsUntilYesOrNo) {
  Answer(kMenuPrompt1, "1\r");
  // Neither another letter nor an empty line counts as an answer, so the question is sent three
  // times in all.
  Answer(kLongDistanceQuestion, "X\r");
  Answer(kLongDistanceQuestion, "\r");
  Answer(kLongDistanceQuestion, "yes\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ(3u, CountSent(std::string("\r\n\r\n") + kLongDistanceQuestion));
  EXPECT_EQ("11234567", p.number.dialNumber);  // own area code cut, then the "1"
  EXPECT_EQ("5551234567", p.number.chosenNumber);
}

TEST_F(PhoneLongDistance, NeighbouringAreaKeptForLongDistance) {
  CallerSpec caller;
  caller.dataPhone = "556-123-4567";
  SetCaller(caller);
  PickFirstEntry("Y\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ("15561234567", p.number.dialNumber);
}

TEST_F(PhoneLongDistance, RefusedAlways) {
  RefuseAlways();
  PickFirstEntry("Y\r");

  EXPECT_EQ(7, RunSteps());
  EXPECT_NE(std::string::npos,
            OperatorSaw().find("\r\nLong Distance Checking enabled - informing user..."));
  const std::string goodbye = "Y\r\r\nNo long distance, sorry.\r\nCall again.\r\n";
  EXPECT_EQ(goodbye, CallerSaw().substr(CallerSaw().size() - goodbye.size()));
  // The log gives the number as it would have been dialled, with the 1 and without the area code.
  EXPECT_EQ(std::vector<std::string>{" Long Distance - John Smith at 11234567"}, LogEntries());
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(PhoneLongDistance, LocalCallGoesAheadUnderNoLongDistance) {
  RefuseAlways();
  PickFirstEntry("N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ("1234567", p.number.dialNumber);
  EXPECT_TRUE(LogEntries().empty());
}

TEST(PhoneLongDistanceHours, RefusedOutsideTheWindow) {
  const struct {
    int hour;
    int minute;
    int code;
  } kCases[] = {{8, 1, 7}, {22, 59, 7}, {8, 0, -1}, {23, 0, -1}, {3, 0, -1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
    PhoneSession run;
    run.p.settings.ldHoursGiven = true;
    run.p.settings.LDSTART = 2300;
    run.p.settings.LDSTOP = 800;
    run.p.settings.LDGOODBYE = "ldbye.txt";
    run.m.WriteFile("ldbye.txt", "Bye\r\n");
    run.m.clock.Set(2026, 3, 5, c.hour, c.minute, 10);
    run.PickFirstEntry("Y\r");
    EXPECT_EQ(c.code, run.RunSteps());
    // The hours turn the policy off for the rest of the run only when they refuse.
    EXPECT_EQ(c.code == 7 ? LongDistance::kNoLdCall : LongDistance::kAllowed,
              run.p.settings.LONGDISTANCE);
  }
}

TEST_F(PhoneLongDistance, HoursDoNotRefuseALocalCall) {
  Hours(2300, 800);
  m.clock.Set(2026, 3, 5, 12, 0, 0);
  PickFirstEntry("N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ(LongDistance::kNoLdCall, p.settings.LONGDISTANCE);
}

TEST_F(PhoneLongDistance, MissingGoodbyeFile) {
  RefuseAlways();
  p.settings.LDGOODBYE = "LDBYE.MISSING";
  PickFirstEntry("Y\r");

  EXPECT_EQ(1, RunSteps());
  EXPECT_NE(std::string::npos,
            OperatorSaw().find("\r\nCould not open LDBYE.MISSING - aborting run.\r\n"));
  EXPECT_EQ(std::string::npos, CallerSaw().find("Could not open"));
  EXPECT_NE(std::string::npos,
            CallerSaw().find("\a\r\nRingstay is aborting... Please notify the Sysop.\r\n"));
  EXPECT_EQ((std::vector<std::string>{" Long Distance - John Smith at 11234567", "!ABORTED - ",
                                      " ERROR: LDBYE.MISSING - " + m.Path("LDBYE.MISSING") +
                                          ": open: No such file or directory"}),
            LogEntries());
}

}  // namespace
}  // namespace ringstay
