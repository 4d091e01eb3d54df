// The upgrade of a validated caller: what changes in the record, what is saved, and what
// the sysop is shown.
#include "app/closing.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"

namespace ringstay {
namespace {

// Runs UpgradeCaller on a fake machine and compares the saved file, the record in memory and the
// screen with what the settings ask for. The fixture writes one caller's bytes to exitinfo.bbs and
// decodes the same bytes into `p.record`, so file and memory start out equal. The four flag bytes
// differ, so a mix-up between sets would show.
class UpgradeTest : public ::testing::Test {
 protected:
  UpgradeTest() {
    caller.flags[0] = 0xF0;
    caller.flags[1] = 0x05;
    caller.flags[2] = 0x33;
    caller.flags[3] = 0x77;
    original = ExitInfoBytes(caller);
    m.WriteFile("exitinfo.bbs", original);
    p.record = RecordOf(original);
  }
  CallerRecord Saved() const { return RecordOf(m.ReadFile("exitinfo.bbs")); }

  CallerSpec caller;
  std::string original;
  FakeMachine m;
  // Declared after `m`, because it is built on that machine and members are initialised in order
  // of declaration.
  Program p{m.machine};
};

TEST_F(UpgradeTest, SecurityLevelAndTimeLimit) {
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  p.settings.TIMELIMIT = 60;
  UpgradeCaller(p.io, p.record);
  EXPECT_EQ(Saved().securityLevel(), 50);
  EXPECT_EQ(Saved().timeLimit(), 60);
  EXPECT_EQ(m.screen.shown(),
            "\r\nUpdating User's Security Level and Time Limit...\r\nUpdating EXITINFO.BBS...");
  EXPECT_TRUE(m.fossil.sent.empty()) << "the caller is told nothing";
}

TEST_F(UpgradeTest, TimeLimitZeroLeavesTheLimit) {
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  UpgradeCaller(p.io, p.record);
  EXPECT_EQ(Saved().securityLevel(), 50);
  EXPECT_EQ(Saved().timeLimit(), caller.timeLimit);
}

TEST_F(UpgradeTest, NothingConfiguredWritesNothing) {
  p.settings.TIMELIMIT = 60;  // without SECLEVEL it does nothing
  p.settings.timeLimitGiven = true;
  m.WriteFile("exitinfo.bbs", "");  // a save would have to write the whole record
  UpgradeCaller(p.io, p.record);
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), "");
  EXPECT_EQ(p.record.timeLimit(), caller.timeLimit);
  EXPECT_EQ(m.screen.shown(), "");
}

TEST_F(UpgradeTest, OnlyTheGivenFlagSetsChange) {
  p.settings.newFlags = {0x01, 0xAA, 0x02, 0x03};
  p.settings.flagGiven = {false, true, false, false};
  p.settings.anyFlagGiven = true;
  UpgradeCaller(p.io, p.record);
  const CallerRecord saved = Saved();
  EXPECT_EQ(saved.flags(0), 0xF0);
  EXPECT_EQ(saved.flags(1), 0xAA);
  EXPECT_EQ(saved.flags(2), 0x33);
  EXPECT_EQ(saved.flags(3), 0x77);
  EXPECT_EQ(saved.securityLevel(), caller.securityLevel);
  EXPECT_EQ(m.screen.shown(), "\r\nUpdating User's Flags...\r\nUpdating EXITINFO.BBS...");
}

// The commit decides what a failed save ends as: the upgrade only reports it.
TEST_F(UpgradeTest, SaveThatCannotOpenIsReported) {
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  p.settings.EXITINFOPATH = "gone.bbs";
  std::optional<RecordSaveFailure> failure;
  EXPECT_EQ(ExitCodeOf([&] { failure = UpgradeCaller(p.io, p.record); }), -1);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->shown.front(), "Could not open gone.bbs - aborting run.");
  EXPECT_EQ(failure->detail, "gone.bbs");
  EXPECT_FALSE(m.HasFile("gone.bbs"));
}

}  // namespace
}  // namespace ringstay
