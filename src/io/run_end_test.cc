// The exit routine's two ends: an ordinary one clears the DIRECT text window at once; an
// end by fault keeps its reason there for 3 seconds of the program's clock, which a key
// or a stop cuts short, and hands the reason on.
#include "io/run_end.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"
#include "io/text_window.h"

namespace ringstay {
namespace {

class ExitRoutine : public ::testing::Test {
 protected:
  void SetUp() override {
    p.settings.DISPLAY = Display::kDirect;
    SetTextWindow(p.io);
    ClearTextWindow(p.io);
    m.screen.ConsoleWrite('x');
  }
  bool WindowBlank() const { return m.screen.video.RowText(0, kTextWindowTop)[0] == ' '; }
  // Ticks from now to the end, and the end.
  RunEnded EndTimed(const std::function<void()>& end, uint32_t& ticks) {
    const uint32_t start = m.clock.ticks;
    const RunEnded ended = EndOf(end);
    ticks = m.clock.ticks - start;
    return ended;
  }

  FakeMachine m;
  Program p{m.machine};
};

TEST_F(ExitRoutine, AnOrdinaryEndClearsTheWindowAndHoldsNothing) {
  uint32_t ticks = 0;
  const RunEnded end = EndTimed([&] { ExitRun(p.io, ExitCode::kCallerAborted); }, ticks);
  EXPECT_EQ(end.code, 5);
  EXPECT_TRUE(end.reason.empty());
  EXPECT_TRUE(WindowBlank());
  EXPECT_EQ(ticks, 0u);
}

TEST_F(ExitRoutine, AFaultKeepsItsReasonForThreeSecondsUnlessAKeyOrAStopComes) {
  const struct {
    const char* what;
    std::function<void(FakeMachine&, uint32_t start)> meanwhile;
    uint32_t ticks;
  } cases[] = {
      {"nobody", nullptr, 54},
      // Keys typed before the end are no answer to it.
      {"a key typed before", [](FakeMachine& fm, uint32_t) { fm.keys.Type("1"); }, 54},
      {"F10 pressed before",
       [](FakeMachine& fm, uint32_t) {
         fm.keyboard.EnableHotKeys();
         fm.keys.keys.push_back(kKeyF10);
       },
       54},
      {"a key after a second",
       [](FakeMachine& fm, uint32_t start) {
         fm.waiter.onWait = [&fm, start] {
           if (fm.clock.ticks - start == 18) fm.keys.Type(" ");
         };
       },
       18},
      {"F2 after a second",
       [](FakeMachine& fm, uint32_t start) {
         fm.keyboard.EnableHotKeys();
         fm.waiter.onWait = [&fm, start] {
           if (fm.clock.ticks - start == 18) fm.keys.keys.push_back(kKeyF2);
         };
       },
       18},
      {"the BBS's stop after a second",
       [](FakeMachine& fm, uint32_t start) {
         fm.waiter.onWait = [&fm, start] {
           if (fm.clock.ticks - start == 18) fm.stop.raised = 1;
         };
       },
       18},
      {"a stop before", [](FakeMachine& fm, uint32_t) { fm.stop.raised = 1; }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine fm;
    Program fp{fm.machine};
    fp.settings.DISPLAY = Display::kDirect;
    SetTextWindow(fp.io);
    ClearTextWindow(fp.io);
    ShowFault(fp.io, {"userdir.dat: open: Permission denied"});
    const uint32_t start = fm.clock.ticks;
    if (c.meanwhile) c.meanwhile(fm, start);
    const RunEnded end = EndOf(
        [&] { ExitRun(fp.io, ExitCode::kFileError, {"userdir.dat: open: Permission denied"}); });
    EXPECT_EQ(fm.clock.ticks - start, c.ticks);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.reason, FaultReason{"userdir.dat: open: Permission denied"});
    EXPECT_EQ(fm.screen.video.RowText(0, kTextWindowTop + 2).substr(0, 36),
              "userdir.dat: open: Permission denied")
        << "the window keeps the reason";
  }
}

TEST_F(ExitRoutine, AFaultReasonIsShownAfterAnEmptyLine) {
  ShowFault(p.io, {"Could not open a.txt - aborting run.", "a.txt: open: No such file"});
  EXPECT_EQ(m.screen.shown(),
            "x\r\nCould not open a.txt - aborting run.\r\na.txt: open: No such file\r\n");
  uint32_t ticks = 0;
  const RunEnded end = EndTimed(
      [&] {
        EndRun(p.io, ExitCode::kFileError, Line::kKeep, {"a", "b"});
      },
      ticks);
  EXPECT_EQ(end.reason, (FaultReason{"a", "b"}));
  EXPECT_FALSE(WindowBlank());
  EXPECT_EQ(ticks, 54u);
}

}  // namespace
}  // namespace ringstay
