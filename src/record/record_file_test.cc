// Loading and saving record 1 of the caller record file.
#include "record/record_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "app/run_end.h"
#include "fakes/scenario.h"

namespace ringstay {
namespace {

// Each test gets its own fake machine and a program running on it. Files are put into the
// machine's folder, loaded into p.record, changed through its setters and saved, and the saved
// bytes are then compared with the original.
class RecordFileTest : public ::testing::Test {
 protected:
  // A refused load or save does not return but ends the run; ExitCodeOf catches that end and hands
  // back its code.
  int Ends(void (*routine)(Program&)) {
    return ExitCodeOf([&] { routine(p); });
  }
  // Lists whatever lies in the folder, so that a leftover temporary file shows under any name. The
  // order is the one readdir gives, so sort before comparing more than one name.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(m.dir.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  FakeMachine m;
  // Declared after `m` because it is built from m.machine: members are set up in this order and
  // torn down in reverse.
  Program p{m.machine};
};

TEST_F(RecordFileTest, SaveKeepsEveryByteOutsideTheChangedFields) {
  const std::string original = ExitInfoBytes(CallerSpec{});
  m.WriteFile("exitinfo.bbs", original);
  LoadCallerRecord(p);
  EXPECT_EQ(p.record.callerName(), "John Smith");
  p.record.setFlags(0, 0x11);
  p.record.setFlags(3, 0x44);
  p.record.setSecurityLevel(50);
  p.record.setTimeLimit(60);
  p.record.SetText(kDataPhoneField, "5550001111");
  SaveCallerRecord(p);

  const std::string saved = m.ReadFile("exitinfo.bbs");
  // An ASSERT, because the loop below indexes `saved` up to this size.
  ASSERT_EQ(saved.size(), kCallerRecordSize);
  const CallerRecord record = RecordOf(saved);
  EXPECT_EQ(record.flags(0), 0x11);
  EXPECT_EQ(record.flags(3), 0x44);
  EXPECT_EQ(record.securityLevel(), 50);
  EXPECT_EQ(record.timeLimit(), 60);
  EXPECT_EQ(record.dataPhone(), "5550001111");
  auto written = [](size_t i) {
    // The byte ranges of the fields set above: the data phone from its length byte at 319 to 319 +
    // 12 = 331, the four flag sets at 361 to 364, and the two-byte words for the level at 373 and
    // the time limit at 435.
    return (i >= 319 && i <= 331) || (i >= 361 && i <= 364) || i == 373 || i == 374 || i == 435 ||
           i == 436;
  };
  for (size_t i = 0; i < kCallerRecordSize; ++i) {
    if (!written(i)) {
      ASSERT_EQ(saved[i], original[i]) << "byte " << i;
    }
  }
}

TEST_F(RecordFileTest, LongerFileKeepsItsTail) {
  // Holds a Ctrl-Z and a byte above 0x7F, so that handling the file as text would damage it.
  const std::string tail = "record two and more\r\n\x1A\xFF";
  m.WriteFile("EXITINFO.BBS", ExitInfoBytes(CallerSpec{}) + tail);  // found without regard to case
  LoadCallerRecord(p);
  p.record.setSecurityLevel(99);
  SaveCallerRecord(p);
  const std::string saved = m.ReadFile("EXITINFO.BBS");
  ASSERT_EQ(saved.size(), kCallerRecordSize + tail.size());
  EXPECT_EQ(saved.substr(kCallerRecordSize), tail);
  EXPECT_EQ(RecordOf(saved).securityLevel(), 99);
  EXPECT_FALSE(m.HasFile("exitinfo.bbs")) << "the file keeps its own name";
}

TEST_F(RecordFileTest, ShortFileReadsAsZerosAndIsSavedWhole) {
  const std::string full = ExitInfoBytes(CallerSpec{});
  m.WriteFile("exitinfo.bbs", full.substr(0, 300));
  p.record.bytes.fill(0xEE);
  LoadCallerRecord(p);
  for (size_t i = 0; i < kCallerRecordSize; ++i) {
    ASSERT_EQ(p.record.bytes[i], i < 300 ? static_cast<uint8_t>(full[i]) : 0) << "byte " << i;
  }
  TwitCallerRecord(p);
  const std::string saved = m.ReadFile("exitinfo.bbs");
  ASSERT_EQ(saved.size(), kCallerRecordSize);
  EXPECT_EQ(saved.substr(0, 300), full.substr(0, 300));
  EXPECT_EQ(saved.substr(300), std::string(kCallerRecordSize - 300, '\0'));
}

TEST_F(RecordFileTest, LoadReadsTheFileNamedAtThatMoment) {
  CallerSpec other;
  other.name = "Jane Doe";
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  m.WriteFile("node2.bbs", ExitInfoBytes(other));
  LoadCallerRecord(p);
  EXPECT_EQ(p.record.callerName(), "John Smith");
  // The path is taken from the settings at each load, and the name is found without regard to
  // case: the file on disk is node2.bbs.
  p.settings.EXITINFOPATH = "NODE2.BBS";
  LoadCallerRecord(p);
  EXPECT_EQ(p.record.callerName(), "Jane Doe");
}

TEST_F(RecordFileTest, TwitSavesWhatTheRecordHoldsWithLevelZero) {
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  LoadCallerRecord(p);
  p.record.SetText(kDataPhoneField, "5557654321");
  p.record.setTimeLimit(60);
  // Sets only the level itself, but the save writes every field marked as changed, so the phone
  // and time limit set before go out with it.
  TwitCallerRecord(p);
  const CallerRecord saved = RecordOf(m.ReadFile("exitinfo.bbs"));
  EXPECT_EQ(saved.securityLevel(), 0);
  EXPECT_EQ(saved.dataPhone(), "5557654321");
  EXPECT_EQ(saved.timeLimit(), 60);
}

TEST_F(RecordFileTest, MissingFileEndsTheRunWithCodeOne) {
  for (auto routine : {&LoadCallerRecord, &SaveCallerRecord}) {
    // Without this the messages of the first routine would satisfy the checks for the second.
    m.screen.ForgetShown();
    EXPECT_EQ(Ends(routine), 1);
    EXPECT_NE(m.screen.shown().find("\r\nCould not open exitinfo.bbs - aborting run.\r\n"),
              std::string::npos);
    EXPECT_NE(m.screen.shown().find("Ringstay is aborting... Please notify the Sysop."),
              std::string::npos);
    // A save needs a file to update and must not create one.
    EXPECT_FALSE(m.HasFile("exitinfo.bbs"));
  }
}

// A write that fails half-way (here: the file-size limit, which binds root as well)
// leaves the file as it was and no temporary file behind.
TEST_F(RecordFileTest, FailedSaveLeavesTheFileUntouched) {
  const std::string original = ExitInfoBytes(CallerSpec{}) + "tail";
  m.WriteFile("exitinfo.bbs", original);
  LoadCallerRecord(p);
  p.record.setSecurityLevel(0);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // special rights.
  small.rlim_cur = 1000;
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error that the save can report, so this has to come before the limit is set.
  auto* const previous = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The code is kept and checked only after the limit and the signal handler are put back, so that
  // they do not affect the checks or later tests.
  const int code = Ends(&SaveCallerRecord);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(code, 1);
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), original);
  // A single entry proves that no temporary file was left.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"exitinfo.bbs"});
  EXPECT_NE(m.screen.shown().find("Could not write exitinfo.bbs - "), std::string::npos)
      << m.screen.shown();
}

TEST_F(RecordFileTest, SaveIntoAReadOnlyFolderFailsCleanly) {
  // Root is not held back by the folder's mode, so the save would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const std::string original = ExitInfoBytes(CallerSpec{});
  m.WriteFile("exitinfo.bbs", original);
  LoadCallerRecord(p);
  p.record.setSecurityLevel(0);
  // The mode takes away the right to add or rename entries in the folder, while the file itself
  // stays writable. A save that wrote straight into the file would therefore still succeed, and
  // code 1 would not come.
  ASSERT_EQ(::chmod(m.dir.c_str(), 0555), 0);
  const int code = Ends(&SaveCallerRecord);
  ::chmod(m.dir.c_str(), 0755);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), original);
}

}  // namespace
}  // namespace ringstay
