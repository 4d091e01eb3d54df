// Replacing a file that the BBS shares with the door: a node's link to the BBS's own
// file, a file owned by the BBS's user, a folder the door may not write, hard links,
// what a killed save left behind, and the mode of a new file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fakes/file_size_limit.h"
#include "fakes/scratch_folder.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_append.h"
#include "platform/files/random_file.h"
#include "platform/files/whole_file.h"

namespace ringstay {
namespace {

constexpr uid_t kNobody = 65534;  // Debian's nobody and nogroup
constexpr gid_t kNogroup = 65534;

bool IsRoot() { return ::geteuid() == 0; }

// The scratch folder, with "node" and "bbs" folders in it; public, for the cases' lambdas.
class ReplaceFile : public ::testing::Test, public ScratchFolder {
 public:
  ReplaceFile() {
    ::chmod(dir_.c_str(), 0755);
    std::filesystem::create_directory(Path("node"));
    std::filesystem::create_directory(Path("bbs"));
  }
  struct stat Stat(const std::string& name, bool followLinks = true) const {
    struct stat info {};
    if (followLinks) {
      ::stat(Path(name).c_str(), &info);
    } else {
      ::lstat(Path(name).c_str(), &info);
    }
    return info;
  }
  // The names in a folder of the scratch area.
  std::vector<std::string> Entries(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  const DosFiles files;  // the real file system
};

// Runs `save` in a child process as nobody; its error text, or "" when it succeeded.
std::string AsNobody(const std::function<FileStatus()>& save) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    std::string error = "cannot become nobody";
    if (::setgid(kNogroup) == 0 && ::setuid(kNobody) == 0) error = save().error;
    (void)!::write(report[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string error;
  char buffer[512];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
    error.append(buffer, got);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return error;
}

const char kRecord[] = "old record bytes and the BBS's own tail";
const char kNewStart[] = "NEW RECORD";
const char kNewRecord[] = "NEW RECORD bytes and the BBS's own tail";

TEST_F(ReplaceFile, LinkedAndSharedFilesKeepWhatTheBbsRelieson) {
  struct Case {
    const char* what;
    bool needsRoot;
    std::function<void(ReplaceFile&)> setUp;
    std::function<std::string(ReplaceFile&)> save;  // the error, "" on success
    std::function<void(ReplaceFile&)> check;
    const char* error = "";  // part of the error the save reports
  };
  auto saveRecord = [](ReplaceFile& t) {
    return ReplaceFilePrefix(t.files, t.Path("node/EXITINFO.BBS"), kNewStart).error;
  };
  const Case cases[] = {
      {"a node's link to the BBS's file", false,
       [](ReplaceFile& t) {
         t.Write("bbs/EXITINFO.BBS", kRecord);
         std::filesystem::create_symlink("../bbs/EXITINFO.BBS", t.Path("node/EXITINFO.BBS"));
       },
       saveRecord,
       [](ReplaceFile& t) {
         EXPECT_TRUE(S_ISLNK(t.Stat("node/EXITINFO.BBS", false).st_mode)) << "still a link";
         std::error_code notALink;
         EXPECT_EQ(std::filesystem::read_symlink(t.Path("node/EXITINFO.BBS"), notALink),
                   "../bbs/EXITINFO.BBS");
         EXPECT_EQ(t.Read("bbs/EXITINFO.BBS"), kNewRecord);
         EXPECT_EQ(t.Entries("bbs"), std::vector<std::string>{"EXITINFO.BBS"});
         EXPECT_EQ(t.Entries("node"), std::vector<std::string>{"EXITINFO.BBS"});
       }},
      {"a file of the BBS's user and group", true,
       [](ReplaceFile& t) {
         t.Write("node/EXITINFO.BBS", kRecord);
         ::chown(t.Path("node/EXITINFO.BBS").c_str(), kNobody, kNogroup);
         ::chmod(t.Path("node/EXITINFO.BBS").c_str(), 0640);
       },
       saveRecord,
       [](ReplaceFile& t) {
         const struct stat info = t.Stat("node/EXITINFO.BBS");
         EXPECT_EQ(info.st_uid, kNobody);
         EXPECT_EQ(info.st_gid, kNogroup);
         EXPECT_EQ(info.st_mode & 07777, 0640u);
         EXPECT_EQ(t.Read("node/EXITINFO.BBS"), kNewRecord);
       }},
      {"a folder the door may not write", true,
       [](ReplaceFile& t) {
         t.Write("node/EXITINFO.BBS", kRecord);
         ::chown(t.Path("node/EXITINFO.BBS").c_str(), kNobody, kNogroup);
       },
       [](ReplaceFile& t) {
         return AsNobody(
             [&t] { return ReplaceFilePrefix(t.files, t.Path("node/EXITINFO.BBS"), kNewStart); });
       },
       [](ReplaceFile& t) {
         EXPECT_EQ(t.Read("node/EXITINFO.BBS"), kNewRecord);
         EXPECT_EQ(t.Stat("node/EXITINFO.BBS").st_uid, kNobody);
       }},
      {"a file the door may write but does not own", true,
       [](ReplaceFile& t) {
         ::chmod(t.Path("node").c_str(), 0777);
         t.Write("node/EXITINFO.BBS", kRecord);
         ::chown(t.Path("node/EXITINFO.BBS").c_str(), 0, kNogroup);
         ::chmod(t.Path("node/EXITINFO.BBS").c_str(), 0664);
       },
       [](ReplaceFile& t) {
         return AsNobody(
             [&t] { return ReplaceFilePrefix(t.files, t.Path("node/EXITINFO.BBS"), kNewStart); });
       },
       [](ReplaceFile& t) {
         EXPECT_EQ(t.Read("node/EXITINFO.BBS"), kNewRecord);
         EXPECT_EQ(t.Stat("node/EXITINFO.BBS").st_uid, 0u);
         EXPECT_EQ(t.Stat("node/EXITINFO.BBS").st_gid, kNogroup);
         EXPECT_EQ(t.Entries("node"), std::vector<std::string>{"EXITINFO.BBS"});
       }},
      {"a file with a second hard link", false,
       [](ReplaceFile& t) {
         t.Write("bbs/EXITINFO.BBS", kRecord);
         std::filesystem::create_hard_link(t.Path("bbs/EXITINFO.BBS"), t.Path("node/EXITINFO.BBS"));
       },
       saveRecord,
       [](ReplaceFile& t) {
         EXPECT_EQ(t.Read("node/EXITINFO.BBS"), kNewRecord);
         EXPECT_EQ(t.Read("bbs/EXITINFO.BBS"), kNewRecord);
       }},
      {"a FIFO under the name", false,
       [](ReplaceFile& t) { ::mkfifo(t.Path("node/EXITINFO.BBS").c_str(), 0644); },
       [](ReplaceFile& t) {
         return WriteFileAtomically(t.files, t.Path("node/EXITINFO.BBS"), kNewRecord, true).error;
       },
       [](ReplaceFile& t) { EXPECT_TRUE(S_ISFIFO(t.Stat("node/EXITINFO.BBS").st_mode)); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && !IsRoot()) continue;
    std::filesystem::remove_all(Path("node"));
    std::filesystem::remove_all(Path("bbs"));
    std::filesystem::create_directory(Path("node"));
    std::filesystem::create_directory(Path("bbs"));
    c.setUp(*this);
    const std::string error = c.save(*this);
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    c.check(*this);
  }
}

// A file written in place that cannot take the new content (here: the file-size limit,
// which binds root as well) gets its old content back.
TEST_F(ReplaceFile, WriteInPlaceCutShortPutsTheOldContentBack) {
  Write("bbs/EXITINFO.BBS", kRecord);
  std::filesystem::create_hard_link(Path("bbs/EXITINFO.BBS"), Path("node/EXITINFO.BBS"));
  FileStatus status;
  {
    FileSizeLimit limit(sizeof kRecord + 10);
    status = WriteFileAtomically(files, Path("node/EXITINFO.BBS"), std::string(200, 'n'), true);
  }
  EXPECT_NE(status.error.find(": write: "), std::string::npos) << status.error;
  EXPECT_EQ(Read("node/EXITINFO.BBS"), kRecord);
}

TEST_F(ReplaceFile, OnlyStaleTemporaryFilesOfTheSameFileAreRemoved) {
  Write("node/EXITINFO.BBS", kRecord);
  const std::string stale = "EXITINFO.BBS.ringstay-save-k3x9qa";  // a save killed an hour ago
  const std::string busy = "EXITINFO.BBS.ringstay-save-b7m2pz";   // another node's save now
  const std::string other = "USERS.DIR.ringstay-save-q1w2e3";     // some other file's
  for (const std::string& name : {stale, busy, other}) Write("node/" + name, "partial");
  const time_t hourAgo = ::time(nullptr) - 3600;
  for (const std::string& name : {stale, other}) {
    const utimbuf times{hourAgo, hourAgo};
    ::utime(Path("node/" + name).c_str(), &times);
  }
  ASSERT_TRUE(ReplaceFilePrefix(files, Path("node/EXITINFO.BBS"), kNewStart).ok());
  EXPECT_EQ(Entries("node"), (std::vector<std::string>{"EXITINFO.BBS", busy, other}));
}

TEST_F(ReplaceFile, NewFilesGetTheModeTheUmaskLeaves) {
  const mode_t saved = ::umask(027);
  const FileStatus made = WriteFileAtomically(files, Path("node/made.bbs"), kRecord, false);
  const FileStatus logged = AppendToFile(files, Path("node/new.log"), "line\r\n", "header\r\n");
  const FileStatus listed = AppendToFile(files, Path("node/bad.txt"), "", "header\r\n");
  RandomFile directory;
  const FileStatus opened = directory.Open(files, Path("node/users.dir"));
  directory.Close();
  ::umask(saved);
  ASSERT_TRUE(made.ok() && logged.ok() && listed.ok() && opened.ok());
  for (const char* name : {"node/made.bbs", "node/new.log", "node/bad.txt", "node/users.dir"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Stat(name).st_mode & 07777, 0640u);
  }
}

}  // namespace
}  // namespace ringstay
