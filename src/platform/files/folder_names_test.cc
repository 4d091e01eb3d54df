// Names found without regard to case through kept folder listings: found once listed,
// found when they appear later, and the folder listed again only when it may have changed.
#include "platform/files/folder_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files/dos_files.h"

namespace ringstay {
namespace {

class Folder : public ::testing::Test {
 protected:
  Folder() {
    char pattern[] = "/tmp/ringstay-names-XXXXXX";
    dir = ::mkdtemp(pattern);
  }
  ~Folder() override { std::filesystem::remove_all(dir); }
  void Create(const std::string& name) const { std::ofstream(dir + "/" + name) << "x"; }
  // A folder last changed an hour ago, whose listing its time can vouch for.
  void Age() const {
    const timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, dir.c_str(), times, 0));
  }
  std::string dir;
};

TEST_F(Folder, NamesInAnyCaseComponentByComponent) {
  std::filesystem::create_directory(dir + "/Door");
  std::ofstream(dir + "/Door/Users.DAT") << "x";
  Create("EXITINFO.BBS");
  Create("Twin.txt");
  Create("TWIN.TXT");
  const DosFiles files(dir);
  const struct {
    const char* name;
    const char* path;
  } kCases[] = {
      {"exitinfo.bbs", "EXITINFO.BBS"},
      {"EXITINFO.BBS", "EXITINFO.BBS"},
      {"door/users.dat", "Door/Users.DAT"},
      {"twin.txt", "twin.txt"},    // two entries match: the name stays as written
      {"new.txt", "new.txt"},      // a file still to be created
      {"nodir/x.dat", "nodir/x.dat"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dir + "/" + c.path, files.HostPath(c.name));
  }
}

TEST_F(Folder, FileThatAppearsAfterTheListingIsFound) {
  // Just changed: the folder's time cannot tell of a change after the listing.
  FolderNames names;
  EXPECT_EQ("", names.Match(dir, "bad.txt"));
  Create("BAD.TXT");
  EXPECT_EQ("BAD.TXT", names.Match(dir, "bad.txt"));

  // Changed long ago: a new entry changes the time.
  Age();
  FolderNames aged;
  EXPECT_EQ("", aged.Match(dir, "log.txt"));
  Create("Log.TXT");
  EXPECT_EQ("Log.TXT", aged.Match(dir, "LOG.TXT"));
}

TEST_F(Folder, RemovedEntryIsNoLongerFound) {
  Create("Users.DAT");
  FolderNames names;
  EXPECT_EQ("Users.DAT", names.Match(dir, "users.dat"));
  std::filesystem::rename(dir + "/Users.DAT", dir + "/USERS.dat");
  EXPECT_EQ("USERS.dat", names.Match(dir, "users.dat"));
  std::filesystem::remove(dir + "/USERS.dat");
  EXPECT_EQ("", names.Match(dir, "users.dat"));
}

TEST_F(Folder, UnchangedFolderIsListedOnce) {
  Create("EXITINFO.BBS");
  Create("RG.LOG");
  Age();
  FolderNames names;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ("EXITINFO.BBS", names.Match(dir, "exitinfo.bbs"));
    EXPECT_EQ("RG.LOG", names.Match(dir, "rg.log"));
    EXPECT_EQ("", names.Match(dir, "missing.txt"));
  }
  EXPECT_EQ(1, names.listings());
}

}  // namespace
}  // namespace ringstay
