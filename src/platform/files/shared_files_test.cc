// The file layer where nodes share files: appends that create a file, appends cut short
// by a full disk, locks held by another process, and a file replaced under its name.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes/file_size_limit.h"
#include "fakes/lock_holder.h"
#include "fakes/scratch_folder.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_append.h"
#include "platform/files/random_file.h"

namespace ringstay {
namespace {

class SharedFiles : public ::testing::Test, public ScratchFolder {
 protected:
  const DosFiles files;  // the real file system
};

TEST_F(SharedFiles, FirstLinesGoOnlyIntoAFileTheAppendCreates) {
  ASSERT_TRUE(AppendToFile(files, Path("new.log"), "one\r\n", "header\r\n").ok());
  ASSERT_TRUE(AppendToFile(files, Path("new.log"), "two\r\n", "header\r\n").ok());
  EXPECT_EQ(Read("new.log"), "header\r\none\r\ntwo\r\n");

  Write("empty.log", "");  // there already, even empty: no first lines
  ASSERT_TRUE(AppendToFile(files, Path("empty.log"), "one\r\n", "header\r\n").ok());
  EXPECT_EQ(Read("empty.log"), "one\r\n");

  ASSERT_TRUE(AppendToFile(files, Path("header-only.txt"), "", "header\r\n").ok());
  ASSERT_TRUE(AppendToFile(files, Path("header-only.txt"), "", "header\r\n").ok());
  EXPECT_EQ(Read("header-only.txt"), "header\r\n");

  // The file is created whole through a temporary file, which does not stay behind.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".ringstay-"), std::string::npos);
    ++entries;
  }
  EXPECT_EQ(entries, 3u);
}

// A creation whose temporary file could not be unlinked leaves it as a second link to
// the file; every append keeps its time fresh, so the next append removes it at once.
TEST_F(SharedFiles, TemporaryLinkLeftByACreationGoesWithTheNextAppend) {
  ASSERT_TRUE(AppendToFile(files, Path("node.log"), "one\r\n", "header\r\n").ok());
  std::filesystem::create_hard_link(Path("node.log"), Path("node.log.ringstay-save-k3x9qa"));
  Write("other.log.ringstay-save-q1w2e3", "another file's");
  ASSERT_TRUE(AppendToFile(files, Path("node.log"), "two\r\n", "header\r\n").ok());
  EXPECT_EQ(Read("node.log"), "header\r\none\r\ntwo\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("node.log.ringstay-save-k3x9qa")));
  EXPECT_TRUE(std::filesystem::exists(Path("other.log.ringstay-save-q1w2e3")));
}

// A record written and synced can be taken back whole: the old length and the bytes it
// replaced (a partial record it overwrote) come back.
TEST_F(SharedFiles, WrittenRecordIsTakenBack) {
  const std::string original = std::string(60, 'a') + std::string(25, 'p');
  Write("users.dat", original);
  RandomFile file;
  ASSERT_TRUE(file.Open(files, Path("users.dat")).ok());
  WriteUndo undo;
  ASSERT_TRUE(file.WriteAt(60, std::string(60, 'n'), undo).ok());
  EXPECT_EQ(Read("users.dat"), std::string(60, 'a') + std::string(60, 'n'));
  EXPECT_FALSE(undo.unknown);
  ASSERT_TRUE(file.TakeBack(undo).ok());
  file.Close();
  EXPECT_EQ(Read("users.dat"), original);
}

TEST_F(SharedFiles, AppendCutShortByAFullDiskLeavesTheFileAsItWas) {
  const struct {
    size_t before;  // bytes in the file; the limit is 100
    const char* why;
  } cases[] = {{90, "room for part of the line"}, {100, "no room at all"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string original(c.before, 'x');
    Write("full.log", original);
    FileStatus status;
    {
      FileSizeLimit limit(100);
      status = AppendToFile(files, Path("full.log"), "a line of twenty b\r\n");
    }
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error.find(Path("full.log") + ": write: "), std::string::npos) << status.error;
    EXPECT_EQ(Read("full.log"), original);
  }
}

TEST_F(SharedFiles, RecordWriteCutShortIsUndone) {
  const struct {
    size_t before;
    uint64_t at;
    const char* why;
  } cases[] = {{120, 120, "after the last record"}, {90, 60, "over a trailing partial record"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string original;
    for (size_t i = 0; i < c.before; ++i) original += static_cast<char>('a' + i % 26);
    Write("users.dat", original);
    RandomFile file;
    ASSERT_TRUE(file.Open(files, Path("users.dat")).ok());
    FileStatus status;
    {
      FileSizeLimit limit(c.at + 30);
      status = file.WriteAt(c.at, std::string(60, 'n'));
    }
    EXPECT_NE(status.error.find(": write: "), std::string::npos) << status.error;
    file.Close();
    EXPECT_EQ(Read("users.dat"), original);
  }
}

TEST_F(SharedFiles, LockHeldByAnotherProcessIsWaitedForThenRefused) {
  Write("users.dat", "");
  RandomFile file;
  ASSERT_TRUE(file.Open(files, Path("users.dat")).ok());
  {
    LockHolder other(Path("users.dat"), /*exclusive=*/false);
    ASSERT_TRUE(other.held());
    EXPECT_TRUE(file.Lock(false, 0.1).ok()) << "readers share";
    file.Unlock();
    const FileStatus refused = file.Lock(true, 0.1);
    EXPECT_NE(refused.error.find(Path("users.dat") + ": lock: "), std::string::npos)
        << refused.error;
  }
  {
    LockHolder other(Path("users.dat"), /*exclusive=*/true);
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(file.Lock(false, 0.1).ok());
    // A stop gives the wait up at once, however long it was allowed to be.
    StopFlag stop;
    stop.raised = 1;
    const FileStatus given = file.Lock(true, 3600, &stop);
    EXPECT_NE(given.error.find("Interrupted"), std::string::npos) << given.error;
    other.Release();
    EXPECT_TRUE(file.Lock(true, 5).ok());
  }
}

TEST_F(SharedFiles, FileReplacedUnderItsNameIsNoLongerTheOneAtThatName) {
  Write("users.dat", "old");
  RandomFile file;
  ASSERT_TRUE(file.Open(files, Path("users.dat")).ok());
  EXPECT_TRUE(file.IsFileAt(Path("users.dat")));

  Write("users.new", "new");
  ASSERT_EQ(std::rename(Path("users.new").c_str(), Path("users.dat").c_str()), 0);
  EXPECT_FALSE(file.IsFileAt(Path("users.dat")));

  ASSERT_TRUE(file.Open(files, Path("users.dat")).ok());
  EXPECT_TRUE(file.IsFileAt(Path("users.dat")));
  std::filesystem::remove(Path("users.dat"));
  EXPECT_FALSE(file.IsFileAt(Path("users.dat")));
}

}  // namespace
}  // namespace ringstay
