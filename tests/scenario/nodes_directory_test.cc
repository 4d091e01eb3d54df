// The verified-number directory shared by several nodes: a number recorded by another
// node between this run's check and its commit, a directory rewritten by the admin
// tool meanwhile, a lock that another process keeps a while or for good, and a stop
// during the lock wait.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "fixtures/callback_fixture.h"
#include "io/run_end.h"
#include "phone/number_files.h"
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
  // The directory's half of the commit: its exit code, or -1 when it returned.
  int Append() {
    return ExitCodeOf([&] {
      RecordNumber(p.io, p.number);
      ReleaseDirectory(p.number);
    });
  }
};

class SharedDirectory : public ::testing::Test, public DirectoryNode {};

// One number, one account: a number another node recorded after this run's check is
// refused at the commit as at the check, with the same texts, entry and code.
TEST_F(SharedDirectory, NumberRecordedMeanwhileByAnotherNodeIsRefusedAsAtTheCheck) {
  const struct {
    std::string recorded;  // by the other node, after this run's check
    bool duplicate;
  } cases[] = {
      {"5551234567", true}, {"555-123-4567", true}, {"1234567", true}, {"5561234567", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recorded);
    DirectoryNode run;
    run.PassTheCheck();
    // The number dialled has lost its area code by the commit; the entry names the
    // number checked.
    run.p.number.dialNumber = "1234567";
    const std::string before = DirectoryRecord("7770001111") + DirectoryRecord(c.recorded);
    run.m.WriteFile("users.dat", before);
    const size_t sentBefore = run.CallerSaw().size();

    EXPECT_EQ(c.duplicate ? 4 : -1, run.Append());

    const std::string after = run.m.ReadFile("users.dat");
    if (c.duplicate) {
      EXPECT_EQ(before, after);
      EXPECT_EQ(std::vector<std::string>{"#Phone Dupe - John Smith at 5551234567"},
                run.LogEntries());
      EXPECT_EQ(run.CallerSaw().substr(sentBefore),
                "\r\nThis Phone Number is already in use.  Please leave a note to\r\n"
                "the Sysop informing him if there is a problem.\r\n"
                "\r\nReturning you to the BBS...\r\n");
      EXPECT_FALSE(run.m.fossil.isOpen);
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

    EXPECT_EQ(c.duplicate ? 4 : -1, run.Append());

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

  EXPECT_EQ(4, Append());

  EXPECT_EQ(m.ReadFile("users.dat"), DirectoryRecord("5551234567", "John Smith"));
  EXPECT_EQ(std::vector<std::string>{"#Phone Dupe - John Smith at 5551234567"}, LogEntries());
}

// Another process keeps the directory locked past the wait: the run does not hang but
// ends as a file fault after 30 seconds, and the directory is as the other process left
// it. The caller was told once why nothing happens, and the sysop reads how long it was.
TEST_F(SharedDirectory, LockThatCannotBeHadEndsTheRunWithCodeOne) {
  const auto entries = [](DirectoryNode& run) {
    return std::vector<std::string>{" Waited 30 s for the lock on users.dat", "!ABORTED - ",
                                    " ERROR: users.dat - " + run.m.Path("users.dat") +
                                        ": lock: Resource temporarily unavailable"};
  };
  {
    SCOPED_TRACE("at the check");
    DirectoryNode run;
    run.m.disk.lockedByOthers[run.m.Path("users.dat")] = /*exclusive=*/true;
    run.PickFirstEntry();
    const uint32_t start = run.m.clock.ticks;
    EXPECT_EQ(1, run.RunSteps());
    EXPECT_GE(TicksBetween(start, run.m.clock.ticks), 30 * 18u);
    EXPECT_TRUE(Contains(run.OperatorSaw(), "users.dat: lock: ")) << run.OperatorSaw();
    EXPECT_EQ(1u, run.CountSent("\r\nOne moment, please..."));
    EXPECT_TRUE(Contains(run.CallerSaw(), "Ringstay is aborting... Please notify the Sysop."));
    EXPECT_EQ(entries(run), run.LogEntries());
    EXPECT_FALSE(run.p.number.directoryFile.isOpen());
  }
  {
    SCOPED_TRACE("at the commit");
    DirectoryNode run;
    run.PassTheCheck();
    run.m.disk.lockedByOthers[run.m.Path("users.dat")] = /*exclusive=*/false;  // a long search
    EXPECT_EQ(1, run.Append());
    EXPECT_EQ(DirectoryRecord("7770001111"), run.m.ReadFile("users.dat"));
    EXPECT_EQ(1u, run.CountSent("\r\nOne moment, please..."));
    EXPECT_EQ(entries(run), run.LogEntries());
  }
}

// A node that holds the lock a while only delays the run: past two seconds the caller
// hears why, once, and the log says how long the wait took.
TEST_F(SharedDirectory, LockHeldAWhileIsWaitedFor) {
  const struct {
    int seconds;
    bool told;
  } cases[] = {{1, false}, {2, false}, {5, true}, {29, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    DirectoryNode run;
    run.PassTheCheck();
    run.m.disk.lockedByOthers[run.m.Path("users.dat")] = /*exclusive=*/false;
    const uint32_t start = run.m.clock.ticks;
    run.m.waiter.onWait = [&] {
      if (TicksBetween(start, run.m.clock.ticks) * kSecondsPerTick >= c.seconds) {
        run.m.disk.lockedByOthers.clear();
      }
    };

    EXPECT_EQ(-1, run.Append());

    EXPECT_EQ(run.m.ReadFile("users.dat"),
              DirectoryRecord("7770001111") + run.p.number.directoryEntry.Bytes());
    EXPECT_EQ(c.told ? 1u : 0u, run.CountSent("One moment, please..."));
    const std::vector<std::string> logged = run.LogEntries();
    if (c.told) {
      EXPECT_EQ(std::vector<std::string>{" Waited " + std::to_string(c.seconds) +
                                         " s for the lock on users.dat"},
                logged);
    } else {
      EXPECT_TRUE(logged.empty()) << logged.front();
    }
  }
}

TEST_F(SharedDirectory, StopDuringTheLockWaitEndsTheRunAsTheBbsAsked) {
  m.disk.lockedByOthers[m.Path("users.dat")] = /*exclusive=*/true;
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

// A whole outcome: the number arrived from another node during the call-back. The
// caller who proved it too is refused as a duplicate: nothing upgraded, nothing logged
// as validated, code 4.
TEST(SharedDirectoryOutcome, NumberThatArrivedMeanwhileIsRefusedAtTheCommit) {
  CallBackRig rig;
  rig.Logging();
  rig.p.settings.MAXATTEMPTS = 1;
  rig.p.settings.USERDIR = "users.dat";
  rig.p.settings.userDirOn = true;
  rig.p.settings.SECLEVEL = 50;
  rig.p.settings.secLevelGiven = true;
  const std::string record = ExitInfoBytes(rig.caller);
  rig.m.WriteFile("exitinfo.bbs", record);
  rig.OnDial("\r\nCONNECT 2400\r\n", true);
  rig.OnPasswordPrompt("secret\r");
  rig.m.WriteFile("users.dat", "");
  CheckDirectory(rig.p.io, rig.p.number);
  PrepareDirectoryEntry(rig.p.io, rig.p.number);
  rig.m.WriteFile("users.dat", DirectoryRecord("5551234", "Jane Doe"));

  EXPECT_EQ(4, rig.RunToEnd());

  EXPECT_EQ(DirectoryRecord("5551234", "Jane Doe"), rig.m.ReadFile("users.dat"));
  EXPECT_EQ(record, rig.m.ReadFile("exitinfo.bbs"));
  const std::string log = rig.m.ReadFile("rg.log");
  EXPECT_TRUE(Contains(log, "# 05 Mar 14:")) << log;
  EXPECT_TRUE(Contains(log, " RGST Phone Dupe - John Smith at 5551234\r\n")) << log;
  EXPECT_FALSE(Contains(log, "User Validated")) << log;
  const std::string sent = rig.CallerSaw();
  EXPECT_TRUE(Contains(sent, "This Phone Number is already in use.")) << sent;
  EXPECT_FALSE(Contains(sent, "Welcome aboard.")) << "the goodbye file follows the commit";
  EXPECT_FALSE(Contains(rig.OperatorSaw(), "Updating EXITINFO.BBS..."));
}

}  // namespace
}  // namespace ringstay
