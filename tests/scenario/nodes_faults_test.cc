// Whole runs on a disk that fills up: the log, the bad-number file, the directory and
// the caller record each meet a write that does not fit; and a disk that reports a lost
// write only at the sync. Every run has a defined end with a message for the operator,
// and no file holds a partial line or record.
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/log_entries.h"
#include "fakes/test_config.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {

constexpr char kDial[] = "ATDT1234567\r\n";
// Every file of a run stays below this, but for the one a test fills up to it.
constexpr uint64_t kDiskRoom = 8192;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Whole log lines of other runs, `size` bytes in all.
std::string OtherLines(size_t size) {
  const std::string line = "  01 Mar 10:00:00 RGST an entry of another node\r\n";
  std::string lines;
  while (lines.size() + line.size() <= size) lines += line;
  return lines + std::string(size - lines.size() - 2, '.') + "\r\n";
}

// Plain so that a table of cases can make a fresh one for each row.
class FullDisk {
 public:
  FullDisk() {
    s.Config(TestConfig({"MAXATTEMPTS 1"}));
    s.Caller(CallerSpec{});
    s.m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    s.m.WriteFile("invalid.txt", "Goodbye.\r\n");
    s.m.WriteFile("badnums.txt", "%%% list %%%\r\n");
    s.m.fossil.dtrDropsCarrier = true;
    s.m.fossil.When("<1,A,E>: ", "1\r").When("<Y/N>", "n\r").When("Press <ENTER>.", "\r");
  }
  void Validates() {
    s.m.fossil.script.push_back(
        FakeFossil::Reaction{kDial, "\r\nCONNECT 2400\r\n", {}, false, true});
    s.m.fossil.When("carefully: ", "secret\r");
  }
  int RunOnFullDisk() {
    s.m.disk.fileSizeLimit = kDiskRoom;
    return s.Run();
  }

  Scenario s;
};

class FullDiskRun : public ::testing::Test, public FullDisk {};

TEST_F(FullDiskRun, LogThatCannotTakeALineIsReportedAndTheRunEndsAsItWould) {
  const std::string log = OtherLines(kDiskRoom - 10);
  s.m.WriteFile("rg.log", log);
  Validates();

  EXPECT_EQ(RunOnFullDisk(), 0);

  EXPECT_EQ(s.File("rg.log"), log) << "no part of a line was left";
  EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\nCannot write log rg.log: ")) << s.OperatorSaw();
  EXPECT_EQ(s.File("users.dir").size(), 60u);
  EXPECT_EQ(RecordOf(s.File("exitinfo.bbs")).securityLevel(), 50);
}

TEST_F(FullDiskRun, BadNumberFileThatCannotTakeTheVoiceNumberKeepsItsLines) {
  const std::string list = "%%% list %%%\r\n" + std::string(kDiskRoom - 20, '9') + "\r\n";
  s.m.WriteFile("badnums.txt", list);
  s.m.fossil.script.push_back(FakeFossil::Reaction{kDial, "\r\nVOICE\r\n", {}, false, false});

  EXPECT_EQ(RunOnFullDisk(), 10);

  EXPECT_EQ(s.File("badnums.txt"), list);
  EXPECT_TRUE(Contains(s.OperatorSaw(), "badnums.txt: write: ")) << s.OperatorSaw();
  const std::string log = s.File("rg.log");
  EXPECT_TRUE(Contains(log, "badnums.txt: write: File too large\r\n")) << log;
  EXPECT_TRUE(Contains(log, " RGST ERROR: Voice Connection - 5551234567\r\n")) << log;
}

// The record goes first: a directory that cannot take it ends the run as a file fault
// before the upgrade, and the log names the caller whom the fault concerns.
TEST(FullDiskDirectory, DirectoryThatCannotTakeTheRecordEndsWithCodeOne) {
  const struct {
    size_t size;
    const char* why;
  } cases[] = {{kDiskRoom - 32, "whole records"},
               {kDiskRoom - 30, "a trailing partial record, which the record replaces"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FullDisk run;
    const std::string directory(c.size, 'r');
    run.s.m.WriteFile("users.dir", directory);
    run.Validates();
    const std::string record = run.s.File("exitinfo.bbs");

    EXPECT_EQ(run.RunOnFullDisk(), 1);

    EXPECT_EQ(run.s.File("users.dir"), directory);
    EXPECT_EQ(run.s.File("exitinfo.bbs"), record) << "no upgrade without the number";
    EXPECT_TRUE(Contains(run.s.OperatorSaw(), "users.dir: write: ")) << run.s.OperatorSaw();
    const std::string log = run.s.File("rg.log");
    EXPECT_TRUE(Contains(log, " RGST ABORTED - John Smith at 1234567\r\n ")) << log;
    EXPECT_TRUE(Contains(log, " RGST ERROR: users.dir - " + run.s.m.Path("users.dir") + ": write: ")) << log;
    EXPECT_FALSE(Contains(log, "User Validated")) << log;
    EXPECT_FALSE(Contains(run.s.OperatorSaw(), "Updating EXITINFO.BBS..."));
    EXPECT_FALSE(Contains(run.s.CallerSaw(), "Welcome aboard.")) << "shown after the commit";
  }
}

TEST_F(FullDiskRun, CallerRecordThatCannotBeSavedStaysAsItWasAndNothingIsRecorded) {
  Validates();
  const std::string record = s.File("exitinfo.bbs");
  s.m.disk.fileSizeLimit = 1000;  // smaller than the record
  const int code = s.Run();

  EXPECT_EQ(code, 1);
  EXPECT_EQ(s.File("exitinfo.bbs"), record);
  EXPECT_TRUE(Contains(s.OperatorSaw(), "Could not write exitinfo.bbs - ")) << s.OperatorSaw();
  EXPECT_EQ(s.File("users.dir"), "");
  const std::string log = s.File("rg.log");
  EXPECT_TRUE(Contains(log, " RGST ABORTED - John Smith at 1234567\r\n")) << log;
  EXPECT_TRUE(Contains(log, " RGST ERROR: exitinfo.bbs - Could not write exitinfo.bbs - ")) << log;
  EXPECT_FALSE(Contains(log, "User Validated"));
}

// A disk that fails the directory's sync: the record, which may not be durable, is taken
// back and the run ends as a file fault before the upgrade. When the take-back fails too,
// the log says that the number may be on file and how to look.
TEST(FailingSync, DirectoryRecordThatCannotBeSyncedIsTakenBack) {
  const struct {
    const char* what;
    bool takeBackFails;
  } cases[] = {{"taken back", false}, {"the take-back fails too", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FullDisk run;
    run.Validates();
    const std::string record = run.s.File("exitinfo.bbs");
    const std::string directory = run.s.m.Path("users.dir");
    run.s.m.disk.failing[{"Sync", directory}] = {};
    if (c.takeBackFails) run.s.m.disk.failing[{"Truncate", directory}] = {};

    EXPECT_EQ(run.s.Run(), 1);

    EXPECT_EQ(run.s.File("exitinfo.bbs"), record) << "no upgrade without the number";
    const std::vector<std::string> log = LogEntriesOf(run.s.File("rg.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), " ERROR: users.dir - " + directory + ": sync: Input/output error");
    if (c.takeBackFails) {
      EXPECT_EQ(log[log.size() - 3],
                "!ERROR: users.dir: John Smith at 5551234567 may be on file: check with "
                "ringstay-admin dir find 5551234567");
    } else {
      EXPECT_EQ(run.s.File("users.dir"), "");
    }
    EXPECT_EQ(log[log.size() - 2], "!ABORTED - John Smith at 1234567");
    EXPECT_EQ(std::count(log.begin(), log.end(), "+User Validated - John Smith at 1234567"), 0);
  }
}

}  // namespace
}  // namespace ringstay
