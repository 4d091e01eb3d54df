// The verified-number directory shared by several nodes: a number recorded by another
// node between this run's check and its append, a directory rewritten by the admin
// tool meanwhile, a lock that another process keeps, and a stop during the lock wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "fakes/lock_holder.h"
#include "io/run_end.h"
#include "phone/number_files.h"
#include "scenario/callback_fixture.h"
#include "scenario/phone_run.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A caller who has passed the directory check for 5551234567, the file still open.
// Plain so that a table of cases can make a fresh one for each row.
class DirectoryNode : public PhoneSession {
 public:
  DirectoryNode() {
    p.settings.USERDIR = "users.dat";
    p.settings.userDirOn = true;
    m.WriteFile("users.dat", DirectoryRecord("7770001111"));
  }
  void PassTheCheck() {
    PickFirstEntry();
    ASSERT_EQ(-1, RunSteps());
    ASSERT_TRUE(p.number.directoryFile.isOpen());
  }
  // AppendDirectoryEntry's exit code, or -1 when it returned.
  int Append() {
    return ExitCodeOf([&] { AppendDirectoryEntry(p.io, p.number); });
  }
};

class SharedDirectory : public ::testing::Test, public DirectoryNode {};

TEST_F(SharedDirectory, NumberRecordedMeanwhileByAnotherNodeIsNotWrittenTwice) {
  const struct {
    std::string recorded;  // by the other node, after this run's check
    bool duplicate;
  } cases[] = {
      {"5551234567", true}, {"555-123-4567", true}, {"1234567", true}, {"5561234567", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded);
    DirectoryNode run;
    run.PassTheCheck();
    const std::string before = DirectoryRecord("7770001111") + DirectoryRecord(c.recorded);
    run.m.WriteFile("users.dat", before);

    EXPECT_EQ(-1, run.Append());

    const std::string after = run.m.ReadFile("users.dat");
    if (c.duplicate) {
      EXPECT_EQ(before, after);
      EXPECT_EQ(std::vector<std::string>{"#Phone Dupe - John Smith at 5551234567"},
                run.LogEntries());
    } else {
      EXPECT_EQ(before + run.p.number.directoryEntry.Bytes(), after);
      EXPECT_TRUE(run.LogEntries().empty());
    }
    EXPECT_FALSE(run.p.number.directoryFile.isOpen());
  }
}

TEST_F(SharedDirectory, AppendSearchesOnlyWhatWasAddedSinceTheCheck) {
  const std::string other = DirectoryRecord("7770001111");
  const std::string number = DirectoryRecord("5551234567");
  const struct {
    const char* what;
    std::string atCheck;
    std::string atAppend;  // written over the same file, which keeps its inode
    bool duplicate;
  } cases[] = {
      {"grown: only the new record is searched", other, other + number, true},
      {"the record partial at the check, since completed by another node",
       other + number.substr(0, 30), other + number, true},
      {"a record before the check's length is not searched again", other + other,
       number + other + other, false},
      {"cut shorter: searched whole", other + other, number, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DirectoryNode run;
    run.m.WriteFile("users.dat", c.atCheck);
    run.PassTheCheck();
    run.m.WriteFile("users.dat", c.atAppend);

    EXPECT_EQ(-1, run.Append());

    const std::string after = run.m.ReadFile("users.dat");
    EXPECT_EQ(c.duplicate ? c.atAppend : c.atAppend + run.p.number.directoryEntry.Bytes(), after);
    EXPECT_EQ(c.duplicate, !run.LogEntries().empty());
  }
}

TEST_F(SharedDirectory, DirectoryRewrittenSinceTheCheckGetsTheEntry) {
  PassTheCheck();
  // The admin tool removes a record: a new file is renamed over the name.
  ASSERT_EQ(::link(m.Path("users.dat").c_str(), m.Path("old.dat").c_str()), 0);
  m.WriteFile("users.new", DirectoryRecord("7770002222") + DirectoryRecord("7770003333"));
  ASSERT_EQ(std::rename(m.Path("users.new").c_str(), m.Path("users.dat").c_str()), 0);

  EXPECT_EQ(-1, Append());

  EXPECT_EQ(m.ReadFile("users.dat"), DirectoryRecord("7770002222") + DirectoryRecord("7770003333") +
                                         p.number.directoryEntry.Bytes());
  EXPECT_EQ(m.ReadFile("old.dat"), DirectoryRecord("7770001111"))
      << "the replaced file is left alone";
}

TEST_F(SharedDirectory, RewrittenDirectoryHoldingTheNumberIsNotWrittenTwice) {
  PassTheCheck();
  m.WriteFile("users.new", DirectoryRecord("5551234567", "John Smith"));
  ASSERT_EQ(std::rename(m.Path("users.new").c_str(), m.Path("users.dat").c_str()), 0);

  EXPECT_EQ(-1, Append());

  EXPECT_EQ(m.ReadFile("users.dat"), DirectoryRecord("5551234567", "John Smith"));
  EXPECT_EQ(std::vector<std::string>{"#Phone Dupe - John Smith at 5551234567"}, LogEntries());
}

// Another process keeps the directory locked past the wait: the run does not hang but
// ends as a file fault, and the directory is as the other process left it.
TEST_F(SharedDirectory, LockThatCannotBeHadEndsTheRunWithCodeOne) {
  {
    SCOPED_TRACE("at the check");
    DirectoryNode run;
    LockHolder other(run.m.Path("users.dat"), /*exclusive=*/true);
    ASSERT_TRUE(other.held());
    run.PickFirstEntry();
    EXPECT_EQ(1, run.RunSteps());
    EXPECT_TRUE(Contains(run.OperatorSaw(), "users.dat: lock: ")) << run.OperatorSaw();
    EXPECT_TRUE(Contains(run.CallerSaw(), "Ringstay is aborting... Please notify the Sysop."));
    EXPECT_EQ(
        (std::vector<std::string>{"!ABORTED - ", " ERROR: users.dat - " + run.m.Path("users.dat") +
                                                     ": lock: Resource temporarily unavailable"}),
        run.LogEntries());
    EXPECT_FALSE(run.p.number.directoryFile.isOpen());
  }
  {
    SCOPED_TRACE("at the append");
    DirectoryNode run;
    run.PassTheCheck();
    LockHolder other(run.m.Path("users.dat"), /*exclusive=*/false);  // a long search
    ASSERT_TRUE(other.held());
    EXPECT_EQ(1, run.Append());
    EXPECT_EQ(DirectoryRecord("7770001111"), run.m.ReadFile("users.dat"));
    EXPECT_EQ(
        (std::vector<std::string>{"!ABORTED - ", " ERROR: users.dat - " + run.m.Path("users.dat") +
                                                     ": lock: Resource temporarily unavailable"}),
        run.LogEntries());
  }
}

TEST_F(SharedDirectory, StopDuringTheLockWaitEndsTheRunAsTheBbsAsked) {
  LockHolder other(m.Path("users.dat"), /*exclusive=*/true);
  ASSERT_TRUE(other.held());
  PickFirstEntry();
  // The BBS's signal comes a second into the check's wait for the lock, as the signal
  // handler raises it.
  int waitsForTheLock = 0;
  m.waiter.onWait = [&] {
    if (p.number.directoryFile.isOpen() && ++waitsForTheLock == 18) {
      m.stop.signal = SIGTERM;
      m.stop.raised = 1;
    }
  };
  const int code = RunSteps();

  EXPECT_EQ(2, code);
  EXPECT_EQ((std::vector<std::string>{"!ABORTED - John Smith at 5551234567",
                                      " ERROR: Ended by the BBS (SIGTERM)"}),
            LogEntries());
  EXPECT_FALSE(m.fossil.isOpen);
  EXPECT_TRUE(m.fossil.dtrChanges.empty()) << "the caller stays on line for the BBS";
}

// A whole outcome: the number arrived from another node during the call-back, and the
// caller who proved it is still validated.
TEST(SharedDirectoryOutcome, ValidatedCallerStaysValidatedWhenTheNumberArrivedMeanwhile) {
  CallBackRig rig;
  rig.Logging();
  rig.p.settings.MAXATTEMPTS = 1;
  rig.p.settings.USERDIR = "users.dat";
  rig.p.settings.userDirOn = true;
  rig.OnDial("\r\nCONNECT 2400\r\n", true);
  rig.OnPasswordPrompt("secret\r");
  rig.m.WriteFile("users.dat", "");
  CheckDirectory(rig.p.io, rig.p.number);
  PrepareDirectoryEntry(rig.p.io, rig.p.number);
  rig.m.WriteFile("users.dat", DirectoryRecord("5551234", "Jane Doe"));

  EXPECT_EQ(0, rig.RunToEnd());

  EXPECT_EQ(DirectoryRecord("5551234", "Jane Doe"), rig.m.ReadFile("users.dat"));
  const std::string log = rig.m.ReadFile("rg.log");
  const size_t validated = log.find("+ 05 Mar 14:");
  const size_t dupe = log.find(" RGST Phone Dupe - John Smith at 5551234\r\n");
  ASSERT_NE(validated, std::string::npos) << log;
  ASSERT_NE(dupe, std::string::npos) << log;
  EXPECT_LT(validated, dupe);
  EXPECT_EQ(log.substr(dupe - 17, 1), "#");
}

}  // namespace
}  // namespace ringstay
