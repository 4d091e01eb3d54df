// VALIDCOMMAND after a validation: what the command is given, its output on the
// screen, and the ends of a command that fails, cannot start or hangs.
#include "app/valid_command.h"

#include <gtest/gtest.h>

#include "fixtures/callback_fixture.h"
#include "io/caller_record_file.h"
#include "phone/number_files.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A validated caller's run with an upgrade and a directory; plain, so that a table
// test can build one per row.
class ValidCommandRig : public CallBackRig {
 public:
  ValidCommandRig() {
    Logging();
    Settings& s = p.settings;
    s.MAXATTEMPTS = 1;
    s.SECLEVEL = 50;
    s.secLevelGiven = true;
    s.TIMELIMIT = 90;
    s.anyFlagGiven = true;
    s.flagGiven[2] = true;
    s.newFlags[2] = 0x81;
    s.VALIDCOMMAND = "wwivutil users asv --user={user} --asv={security} \"{number} x\"";
    s.USERDIR = "users.dir";
    s.userDirOn = true;
    m.WriteFile("exitinfo.bbs", ExitInfoBytes(caller));
    LoadCallerRecord(p.io, p.record);
    m.WriteFile("users.dir", "");
    EXPECT_TRUE(p.number.directoryFile.Open(m.files, m.Path("users.dir")).ok());
    PrepareDirectoryEntry(p.io, p.number);
    OnDial("\r\nCONNECT 2400\r\n", true);
  }
  std::string Log() const { return m.ReadFile("rg.log"); }
};

class ValidCommandRun : public ::testing::Test, public ValidCommandRig {};

TEST_F(ValidCommandRun, RunsWithTheUpgradeSavedAndTheValuesGiven) {
  OnPasswordPrompt("secret\r");
  m.commands.output = "user 42 now at level 50\nsecond line\n";
  std::string recordWhenStarted;
  std::string directoryWhenStarted;
  m.commands.onStart = [&](const CommandSpec&) {
    recordWhenStarted = m.ReadFile("exitinfo.bbs");
    directoryWhenStarted = m.ReadFile("users.dir");
  };
  EXPECT_EQ(RunToEnd(), 0);

  ASSERT_EQ(m.commands.started.size(), 1u);
  const CommandSpec& command = m.commands.started[0];
  EXPECT_EQ(command.arguments, (std::vector<std::string>{"wwivutil", "users", "asv", "--user=42",
                                                         "--asv=50", "5551234 x"}));
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_USER_RECORD"), "42");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_NAME"), "John Smith");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_SECURITY"), "50");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_TIME_LIMIT"), "90");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_FLAGS"), "00000000 00000000 10000001 00000000");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_NUMBER"), "5551234");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_RECORD_FILE"), m.dir + "/exitinfo.bbs");
  EXPECT_EQ(command.folder, m.dir + "/.");
  // The validation was committed before the command ran: the upgrade and the record.
  EXPECT_EQ(RecordOf(recordWhenStarted).securityLevel(), 50);
  EXPECT_EQ(directoryWhenStarted.size(), 60u);

  EXPECT_TRUE(Contains(OperatorSaw(), "user 42 now at level 50\r\nsecond line\r\n"));
  EXPECT_FALSE(Contains(CallerSaw(), "user 42")) << "the output is the sysop's";
  EXPECT_EQ(m.ReadFile("users.dir").size(), 60u);
  EXPECT_TRUE(Contains(Log(), "RGST User Validated - John Smith at 5551234\r\n"));
}

TEST_F(ValidCommandRun, ACommandThatFailsEndsTheRunWithCodeOne) {
  const struct {
    const char* what;
    std::string startFailure;
    CommandEnd end;
    std::string status;
  } cases[] = {
      {"exit 3", "", CommandEnd{true, 3, 0}, "exit status 3"},
      {"killed", "", CommandEnd{false, 0, 9}, "ended by signal 9"},
      {"not found", "wwivutil: not found on PATH", CommandEnd{true, 0, 0},
       "cannot be started: wwivutil: not found on PATH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ValidCommandRig run;
    run.OnPasswordPrompt("secret\r");
    run.m.commands.startFailure = c.startFailure;
    run.m.commands.end = c.end;
    EXPECT_EQ(run.RunToEnd(), 1);
    const std::string reason =
        "VALIDCOMMAND wwivutil users asv --user=42 --asv=50 \"5551234 x\": " + c.status;
    EXPECT_TRUE(Contains(run.OperatorSaw(), "\r\n" + reason + "\r\n")) << run.OperatorSaw();
    EXPECT_TRUE(Contains(run.CallerSaw(), "Ringstay is aborting... Please notify the Sysop."));
    EXPECT_TRUE(Contains(run.Log(), "RGST ABORTED - John Smith at 5551234\r\n")) << run.Log();
    EXPECT_TRUE(Contains(run.Log(), "RGST ERROR: " + reason + "\r\n")) << run.Log();
    // The last entry says what the door's files hold, for the sysop to finish by hand.
    EXPECT_TRUE(Contains(run.Log(), "RGST ERROR: " + reason +
                                        "\r\n! 05 Mar 14:03:35 RGST Number 5551234 recorded and "
                                        "caller record upgraded; "
                                        "the BBS's own user base was not changed: apply the "
                                        "upgrade by hand - John Smith at 5551234\r\n"))
        << run.Log();
    EXPECT_TRUE(Contains(run.OperatorSaw(),
                         reason + "\r\nNumber 5551234 recorded and caller record upgraded;\r\n"
                                  "the BBS's own user base "
                                  "was not changed: apply the upgrade by hand.\r\n"))
        << run.OperatorSaw();
    EXPECT_FALSE(Contains(run.Log(), "User Validated"));
    EXPECT_EQ(run.m.ReadFile("users.dir").size(), 60u) << "the command runs after the commit";
  }
}

TEST_F(ValidCommandRun, ACommandThatHangsIsStoppedAfterThirtySeconds) {
  OnPasswordPrompt("secret\r");
  m.commands.hangs = true;
  uint32_t startedAt = 0;
  uint32_t stoppedAt = 0;
  m.commands.onStart = [&](const CommandSpec&) { startedAt = m.clock.ticks; };
  m.commands.onStop = [&] { stoppedAt = m.clock.ticks; };
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_EQ(m.commands.stops, 1);
  EXPECT_FALSE(m.commands.running);
  // 30 seconds are 546.2 ticks: stopped at the first tick that reaches them.
  EXPECT_EQ(TicksBetween(startedAt, stoppedAt), 547u);
  EXPECT_TRUE(Contains(Log(),
                       "RGST ERROR: VALIDCOMMAND wwivutil users asv --user=42 --asv=50 "
                       "\"5551234 x\": stopped after 30 seconds\r\n"))
      << Log();
  EXPECT_EQ(m.ReadFile("users.dir").size(), 60u);
}

// The rig's dial still connects, so the run reaches the password prompt and fails there: three
// wrong passwords end it with code 2, and the command is never started.
TEST_F(ValidCommandRun, NotRunForACallerWhoIsNotValidated) {
  for (int chance = 0; chance < 3; ++chance) OnPasswordPrompt("guess\r");
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_TRUE(m.commands.started.empty());
}

}  // namespace
}  // namespace ringstay
