// The BBS ends the door (SIGHUP, SIGTERM) wherever the run happens to be: at a prompt,
// on a line that no longer moves, while a dial or a pause waits, in a chat, and around
// the upgrade of a validated caller. Each run ends within a second of virtual time (and
// the second of each hang-up it makes), with the port released. The BBS's own caller's
// line is left up; once that caller has been let go for the call-back, the door hangs
// up first, so that no call of its own outlives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>

#include "app/startup.h"
#include "fakes/fake_machine.h"
#include "fakes/log_entries.h"
#include "fakes/test_config.h"
#include "fixtures/scenario.h"
#include "io/run_end.h"

namespace ringstay {
namespace {

const std::vector<std::string> kLongWaits = {"MAXATTEMPTS 2", "MODEMTIMEOUT 600", "USERTIMEOUT 600",
                                             "WAITTIME 600", "-BADNUMBER"};
constexpr char kDial[] = "ATDT1234567\r\n";
constexpr uint32_t kOneSecond = 18;  // ticks

// The BBS behind the serial driver: once the caller has been sent `whenSent`, the stop
// flag is raised as the signal handler would, and the line may stall from then on, as
// one whose far end has gone can.
class BbsStop : public RequestListener {
 public:
  BbsStop(FakeFossil& fossil, StopFlag& stop, FakeClock& clock)
      : fossil_(fossil), stop_(stop), clock_(clock) {
    fossil_.listeners.push_back(this);
  }

  void After(const DriverRequest&) override {
    if (!raised && !whenSent.empty() && fossil_.sent.find(whenSent) != std::string::npos) {
      raised = true;
      raisedAt = clock_.ticks;
      dtrChangesBefore = fossil_.dtrChanges.size();
      stop_.signal = SIGTERM;
      stop_.raised = 1;
      if (stallOutput) fossil_.busyStatusPolls = INT_MAX;
      if (refuseInput) fossil_.refuseTransmits = INT_MAX;
    }
  }

  std::string whenSent;
  bool stallOutput = false;  // output never drains
  bool refuseInput = false;  // the driver takes no more characters
  bool raised = false;
  uint32_t raisedAt = 0;
  size_t dtrChangesBefore = 0;

 private:
  FakeFossil& fossil_;
  StopFlag& stop_;
  FakeClock& clock_;
};

class StopRun {
 public:
  StopRun() {
    m.WriteFile("rg.cfg", TestConfig(kLongWaits));
    m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
    m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    m.WriteFile("invalid.txt", "Goodbye.\r\n");
    m.fossil.dtrDropsCarrier = true;
  }
  // The caller's answers up to the call-back, one step after another.
  void AnswersMenu() { m.fossil.When("<1,A,E>: ", "1\r").When("<Y/N>", "n\r"); }
  void GoesAhead() {
    AnswersMenu();
    m.fossil.When("Press <ENTER>.", "\r");
  }
  void Validates() {
    GoesAhead();
    m.fossil.script.push_back(FakeFossil::Reaction{kDial, "\r\nCONNECT 2400\r\n", {}, false, true});
    m.fossil.When("carefully: ", "secret\r");
  }
  int Run() {
    return ExitCodeOf([&] { RunProgram(p, ""); });
  }
  std::vector<std::string> LogEntries() const { return LogEntriesOf(m.ReadFile("rg.log")); }

  FakeMachine m;
  BbsStop bbs{m.fossil, m.stop, m.clock};
  Program p{m.machine};
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(BbsEndsTheDoor, WhereverTheStopArrivesTheRunEndsWithinASecond) {
  struct Case {
    const char* where;
    std::function<void(StopRun&)> script;
    const char* whenSent;
    int code;
    int hangUps;  // DTR drops after the stop; none leaves the BBS's caller on line
  };
  const Case cases[] = {
      {"at the menu prompt", [](StopRun&) {}, "<1,A,E>: ", 2, 0},
      {"on a line whose output never drains",
       [](StopRun& r) {
         r.AnswersMenu();
         r.bbs.stallOutput = true;
       },
       "Prepare for an incoming call", 2, 0},
      {"on a line that takes no more characters",
       [](StopRun& r) {
         r.AnswersMenu();
         r.bbs.refuseInput = true;
       },
       "Prepare for an incoming call", 2, 0},
      // The release goes on to its own last hang-up, then the stop's.
      {"during the pause after the caller was let go (WAITTIME)", [](StopRun& r) { r.GoesAhead(); },
       "ATH1\r", 2, 2},
      {"while a dial waits for an answer", [](StopRun& r) { r.GoesAhead(); }, kDial, 2, 1},
      {"in a chat",
       [](StopRun& r) {
         r.m.fossil.script.push_back(FakeFossil::Reaction{"<1,A,E>: ", "", {kKeyF1}, false, false});
       },
       "Here's Sysop", 2, 0},
      {"at the password prompt, before the commit", [](StopRun& r) { r.Validates(); },
       "carefully: ", 2, 1},
      {"during the goodbye file, after the commit", [](StopRun& r) { r.Validates(); }, "Welcome",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    StopRun run;
    c.script(run);
    run.bbs.whenSent = c.whenSent;

    EXPECT_EQ(run.Run(), c.code);

    ASSERT_TRUE(run.bbs.raised);
    EXPECT_LE(TicksBetween(run.bbs.raisedAt, run.m.clock.ticks), kOneSecond * (1 + c.hangUps));
    EXPECT_FALSE(run.m.fossil.isOpen);
    const std::vector<bool>& dtr = run.m.fossil.dtrChanges;
    EXPECT_TRUE(dtr.empty() || dtr.back()) << "the port is released with DTR up";
    EXPECT_EQ(std::count(dtr.begin() + static_cast<std::ptrdiff_t>(run.bbs.dtrChangesBefore),
                         dtr.end(), false),
              c.hangUps);
    const std::vector<std::string> log = run.LogEntries();
    ASSERT_FALSE(log.empty());
    const CallerRecord record = RecordOf(run.m.ReadFile("exitinfo.bbs"));
    if (c.code == 0) {
      // The validation is on file: it is completed, not undone.
      EXPECT_EQ(log.back(), "+User Validated - John Smith at 1234567");
      EXPECT_EQ(record.securityLevel(), 50);
      EXPECT_EQ(run.m.ReadFile("users.dir").substr(0, 12), "5551234567  ");
    } else {
      ASSERT_GE(log.size(), 2u);
      EXPECT_TRUE(StartsWith(log[log.size() - 2], "!ABORTED - John Smith")) << log[log.size() - 2];
      EXPECT_EQ(log.back(), " ERROR: Ended by the BBS (SIGTERM)");
      EXPECT_NE(run.m.screen.shown().find("Ended by the BBS (SIGTERM)."), std::string::npos);
      EXPECT_EQ(record.securityLevel(), 10);
      EXPECT_EQ(run.m.ReadFile("users.dir"), "");
    }
  }
}

// The closing "Hit Any Key..." waits for the caller as long as USERTIMEOUT allows; a stop
// there completes the validation at once.
TEST(BbsEndsTheDoor, StopAtTheLastKeyCompletesTheValidation) {
  StopRun run;
  std::vector<std::string> changes = kLongWaits;
  changes.push_back("HITANYKEY YES");
  run.m.WriteFile("rg.cfg", TestConfig(changes));
  run.Validates();
  run.bbs.whenSent = "Hit Any Key...";

  EXPECT_EQ(run.Run(), 0);

  EXPECT_LE(TicksBetween(run.bbs.raisedAt, run.m.clock.ticks), kOneSecond);
  EXPECT_EQ(run.LogEntries().back(), "+User Validated - John Smith at 1234567");
  EXPECT_EQ(run.m.ReadFile("users.dir").size(), 60u);
  EXPECT_NE(run.m.screen.shown().find("Thanks for using Ringstay."), std::string::npos);
}

// A stop while the commit waits for another node's lock comes before anything is on
// file: the run ends as the BBS asked, nothing recorded and nothing upgraded.
TEST(BbsEndsTheDoor, StopDuringTheCommitsLockWaitLeavesNothingOnFile) {
  StopRun run;
  run.Validates();
  // Another node's long search: the check shares it, the commit must wait for it.
  run.m.disk.lockedByOthers[run.m.Path("users.dir")] = /*exclusive=*/false;
  int waitsForTheLock = 0;
  run.m.waiter.onWait = [&] {
    if (run.p.phase == RunPhase::kValidated && ++waitsForTheLock == 40) {
      run.m.stop.signal = SIGTERM;
      run.m.stop.raised = 1;
    }
  };
  const int code = run.Run();

  EXPECT_EQ(code, 2);
  EXPECT_EQ(run.m.ReadFile("users.dir"), "");
  EXPECT_EQ(RecordOf(run.m.ReadFile("exitinfo.bbs")).securityLevel(), 10);
  const std::vector<std::string> log = run.LogEntries();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "!ABORTED - John Smith at 1234567");
  EXPECT_EQ(log.back(), " ERROR: Ended by the BBS (SIGTERM)");
  EXPECT_EQ(std::count(log.begin(), log.end(), "+User Validated - John Smith at 1234567"), 0);
}

}  // namespace
}  // namespace ringstay
