// The commit of a validation when the host wrote the caller record again while the door
// ran (for another caller, or shorter): the record is not updated, the number recorded
// for the commit is taken back, and the run ends with code 1 saying why.
#include <gtest/gtest.h>

#include "fixtures/callback_fixture.h"
#include "io/caller_record_file.h"
#include "phone/number_files.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A DOOR.SYS of `lines` lines for `name`, password "Hunter2" (hosts write "SECRET" as a
// stand-in); other lines hold their number.
std::string DoorSys(const std::string& name, int lines) {
  std::string text = "COM1:\r\n2400\r\n";
  for (int line = 3; line <= lines; ++line) {
    text += (line == 10 ? name : line == 14 ? std::string("Hunter2") : std::to_string(line)) + "\r\n";
  }
  return text;
}

TEST(Commit, CallerRecordRewrittenDuringTheRunIsNotUpgradedAndTheNumberIsTakenBack) {
  CallerSpec other;
  other.name = "Jane Doe";
  const struct {
    const char* what;
    std::string name;
    std::string read;
    std::string written;  // by the host, while the caller answers the call-back
    const char* typed;
  } cases[] = {
      {"a 52-line DOOR.SYS, then 40 lines for another caller", "DOOR.SYS",
       DoorSys("John Smith", 52), DoorSys("Jane Doe", 40), "hunter2\r"},
      {"a 52-line DOOR.SYS, then 10 lines", "DOOR.SYS", DoorSys("John Smith", 52),
       DoorSys("John Smith", 10), "hunter2\r"},
      {"the same size for another caller", "DOOR.SYS", DoorSys("John Smith", 52),
       DoorSys("Jane Smit", 52), "hunter2\r"},
      {"an EXITINFO.BBS of the same size for another caller", "exitinfo.bbs",
       ExitInfoBytes(CallerSpec{}), ExitInfoBytes(other), "secret\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CallBackRig run;
    run.Logging();
    Settings& s = run.p.settings;
    s.MAXATTEMPTS = 1;
    s.SECLEVEL = 50;
    s.secLevelGiven = true;
    s.anyFlagGiven = true;
    s.flagGiven[0] = true;
    s.newFlags[0] = 0xFF;
    s.USERDIR = "users.dir";
    s.userDirOn = true;
    s.EXITINFOPATH = c.name;
    run.m.WriteFile(c.name, c.read);
    LoadCallerRecord(run.p.io, run.p.record);
    run.m.WriteFile("users.dir", "");
    ASSERT_TRUE(run.p.number.directoryFile.Open(run.m.files, run.m.Path("users.dir")).ok());
    PrepareDirectoryEntry(run.p.io, run.p.number);
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    run.OnPasswordPrompt(c.typed);
    bool rewritten = false;
    run.m.waiter.onWait = [&] {
      if (!rewritten && Contains(run.CallerSaw(), kPasswordPrompt)) {
        rewritten = true;
        run.m.WriteFile(c.name, c.written);
      }
    };

    EXPECT_EQ(run.RunToEnd(), 1);

    EXPECT_EQ(run.m.ReadFile(c.name), c.written) << "the host's file is left as it wrote it";
    EXPECT_EQ(run.m.ReadFile("users.dir"), "") << "the number stays free";
    const std::string reason = c.name + " changed since it was read; not updated";
    EXPECT_TRUE(Contains(run.OperatorSaw(), "\r\n" + reason + "\r\n")) << run.OperatorSaw();
    const std::string log = run.m.ReadFile("rg.log");
    EXPECT_TRUE(Contains(log, " RGST ABORTED - John Smith at 5551234\r\n")) << log;
    EXPECT_TRUE(Contains(log, " RGST ERROR: " + reason + "\r\n")) << log;
    EXPECT_FALSE(Contains(log, "User Validated")) << log;
    EXPECT_FALSE(Contains(run.CallerSaw(), "Welcome aboard."));
  }
}

}  // namespace
}  // namespace ringstay
