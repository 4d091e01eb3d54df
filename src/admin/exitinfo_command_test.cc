// Making and showing caller records.
#include "admin/exitinfo_command.h"

#include <gtest/gtest.h>

#include "admin/admin_test_support.h"
#include "fixtures/scenario.h"
#include "record/caller_record.h"
#include "record/password.h"

namespace ringstay {
namespace {

// Runs the admin tool through RunTool on a FakeMachine and judges it by exit status, output text
// and the files left behind. The record tests let make write a file, then check its raw bytes or
// have show read it back, so the two halves are tested against each other as well as against fixed
// sizes and offsets. Files last as long as their FakeMachine, so runs that share one see each
// other's files, and a second make on the same name needs --force. ParseFlagBytes is called
// directly, and the last test covers help and command names that are not known.
const std::vector<std::string> kFullRecord = {"exitinfo",
                                              "make",
                                              "exitinfo.bbs",
                                              "--name",
                                              "Jane Caller",
                                              "--password",
                                              "Secret7",
                                              "--baud",
                                              "38400",
                                              "--location",
                                              "Springfield",
                                              "--data-phone",
                                              "555-123-4567",
                                              "--home-phone",
                                              "5559876543",
                                              "--security",
                                              "10",
                                              "--time-limit",
                                              "60",
                                              "--user-record",
                                              "513",
                                              "--flags",
                                              "10000001,0,255,00000100"};

// The list is taken by value, so appending leaves a shared constant such as kFullRecord unchanged
// for the next test. The additions go last, after the file name and the options already there.
std::vector<std::string> Plus(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// This finds the part anywhere in the text, so it does not prove where a line starts. Expected
// lines that end in a newline do pin the end of a value: "timeLimit         60\n" would not match
// a limit of 600.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ExitInfoTool, MakeThenShowEveryLayout) {
  const struct {
    const char* layout;
    size_t size;
    const char* description;
    const char* passwordLine;
    uint8_t flagsD;
  } cases[] = {
      {"ra1", 1493, "RemoteAccess 1.x record, 1493 bytes", "  password          \"*******\"\n",
       0x04},
      {"ra2", 2363, "RemoteAccess 2.x record, 2363 bytes", "  password          (no plain text)\n",
       0x04},
      // DOOR.SYS has letters for the flags up to set D bit 1 only.
      {"doorsys", 0, "DOOR.SYS record, 52 lines", "  password          \"*******\"\n", 0x00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    // A fresh machine for each layout is needed because all three runs write exitinfo.bbs, and
    // make refuses to replace a file without --force.
    FakeMachine machine;
    ToolRun run = RunTool(machine, Plus(kFullRecord, {"--layout", c.layout}));
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string bytes = machine.ReadFile("exitinfo.bbs");
    // A size of 0 marks a layout whose length in bytes is not checked; DOOR.SYS is text, and its
    // description counts lines instead.
    if (c.size > 0) {
      EXPECT_EQ(bytes.size(), c.size);
    }
    // Decoding the bytes here, before show runs, tells a wrongly written file apart from one that
    // is only displayed wrongly.
    const CallerRecord record = RecordOf(bytes);
    EXPECT_EQ(DescribeRecord(record), c.description);
    EXPECT_EQ(record.callerName(), "Jane Caller");
    EXPECT_EQ(record.dataPhone(), "555-123-4567");
    EXPECT_EQ(record.flags(0), 0x81);
    // The argument 00000100 sets bit 2 of D, value 4. In DOOR.SYS, 26 letters cover 8 + 8 + 8
    // flags of A to C and leave two for D, so bit 2 is lost and 0 is expected.
    EXPECT_EQ(record.flags(3), c.flagsD);
    EXPECT_EQ(record.timeLimit(), 60);
    // 513 is 0x0201, with two different non-zero bytes, so swapped bytes would read as 258 and a
    // lost high byte as 1.
    EXPECT_EQ(record.userRecordNumber(), 513);
    // The password was given as "Secret7"; matching it in capitals shows that case does not count.
    EXPECT_TRUE(PasswordMatches(record, "SECRET7"));

    run = RunTool(machine, {"exitinfo", "show", "exitinfo.bbs"});
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string expected[] = {
        std::string("exitinfo.bbs: ") + c.description + "\n",
        "  baud              38400\n",
        "  callerName        \"Jane Caller\"\n",
        "  location          \"Springfield\"\n",
        c.passwordLine,
        "  dataPhone         \"555-123-4567\"\n",
        "  homePhone         \"5559876543\"\n",
        "  flagsA            10000001\n",
        "  flagsC            11111111\n",
        "  securityLevel     10\n",
        "  timeLimit         60\n",
        "  userRecordNumber  513\n",
    };
    for (const std::string& line : expected) {
      SCOPED_TRACE(line);
      EXPECT_TRUE(Has(run.out, line)) << run.out;
    }
    // Without --show-password the typed password must not appear anywhere in the output, whichever
    // layout holds it.
    EXPECT_FALSE(Has(run.out, "Secret7"));
  }
}

// RemoteAccess 2.x keeps the password's CRC; the plain text beside it is shown only when
// it matches.
TEST(ExitInfoTool, RemoteAccess2PasswordCrcAndPlainText) {
  FakeMachine machine;
  const std::vector<std::string> make = {"exitinfo", "make",       "ra2.bbs", "--layout",
                                         "ra2",      "--name",     "Jane",    "--baud",
                                         "2400",     "--password", "Secret1"};
  ASSERT_EQ(RunTool(machine, make).status, 0);
  std::string bytes = machine.ReadFile("ra2.bbs");
  // The CRC is stored low byte first, so these four bytes are the 0xA8347A85 that show prints
  // below. None of them is zero, so comparing with a plain string literal covers all four.
  EXPECT_EQ(bytes.substr(624, 4), "\x85\x7A\x34\xA8");
  EXPECT_EQ(bytes[1210], '\0') << "no plain text unless asked for";
  ToolRun run = RunTool(machine, {"exitinfo", "show", "ra2.bbs"});
  EXPECT_TRUE(Has(run.out, "  passwordCrc       0xA8347A85\n")) << run.out;

  // The file from the first make is still on this machine, so --force is needed besides the option
  // under test.
  ASSERT_EQ(RunTool(machine, Plus(make, {"--plain-password", "--force"})).status, 0);
  run = RunTool(machine, {"exitinfo", "show", "ra2.bbs", "--show-password"});
  EXPECT_TRUE(Has(run.out, "  password          \"Secret1\" (plain text matches the CRC)\n"))
      << run.out;

  bytes = machine.ReadFile("ra2.bbs");
  // This turns "Secret1" into "Xecret1" and leaves both the byte at 1210 and the CRC at 624 alone,
  // so only the comparison between text and CRC can notice the change.
  bytes[1211] = 'X';  // the plain text no longer fits the CRC
  machine.WriteFile("ra2.bbs", bytes);
  run = RunTool(machine, {"exitinfo", "show", "ra2.bbs", "--show-password"});
  EXPECT_TRUE(
      Has(run.out, "  password          (a plain text that does not match the CRC (not used))\n"))
      << run.out;
  EXPECT_EQ(run.status, 0) << "the CRC still holds a password";
}

TEST(ExitInfoTool, MakeRefusesToOverwriteUnlessForced) {
  FakeMachine machine;
  machine.WriteFile("EXITINFO.BBS", "the BBS's own record");
  // The names differ only in case, so the tool has to find the existing file without regard to
  // case, and its message gives the name as it is on disk.
  ToolRun run = RunTool(machine, kFullRecord);  // names it in small letters
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, "EXITINFO.BBS exists; nothing was written (--force replaces it)"))
      << run.err;
  EXPECT_EQ(machine.ReadFile("EXITINFO.BBS"), "the BBS's own record");

  run = RunTool(machine, Plus(kFullRecord, {"--force"}));
  EXPECT_EQ(run.status, 0) << run.err;
  // No --layout was given, so 1493 bytes also shows that make defaults to the RemoteAccess 1.x
  // layout.
  EXPECT_EQ(machine.ReadFile("EXITINFO.BBS").size(), 1493u);
  // The forced write has to replace the file under its existing name, not leave a second one
  // beside it in small letters.
  EXPECT_FALSE(machine.HasFile("exitinfo.bbs"));
}

// What ringstay would refuse is shown with exit status 1.
TEST(ExitInfoTool, ShowOfRecordsRingstayRefuses) {
  FakeMachine machine;
  machine.WriteFile("short.bbs", std::string(300, '\0'));
  ToolRun run = RunTool(machine, {"exitinfo", "show", "short.bbs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.out,
                  "short.bbs holds 300 bytes, too few for a caller record (the "
                  "smallest layout has 452): ringstay ends the run with exit code 1"))
      << run.out;

  // This layout has no password field, so make accepts it without --password, while ra2 without
  // one is refused in the next test.
  ASSERT_EQ(RunTool(machine, {"exitinfo", "make", "qbbs.bbs", "--layout", "qbbs", "--name", "Jane",
                              "--baud", "2400", "--security", "20"})
                .status,
            0);
  EXPECT_EQ(machine.ReadFile("qbbs.bbs").size(), 903u);
  run = RunTool(machine, {"exitinfo", "show", "qbbs.bbs"});
  // The record can be read and its fields are still printed; the status is 1 because there is no
  // password to check the caller against.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.out, "qbbs.bbs: QuickBBS-style record, 903 bytes\n")) << run.out;
  EXPECT_TRUE(Has(run.out, "  securityLevel     20\n"));
  EXPECT_TRUE(Has(run.out, "  password          (none: this layout has no password field)\n"));
  EXPECT_TRUE(Has(run.out, "qbbs.bbs: warning: EXITINFO.BBS holds no password for this caller"));

  run = RunTool(machine, {"exitinfo", "show", "none.bbs"});
  // Status 2 means the file could not be opened, as distinct from 1 for a file that was read but
  // would be refused. The message goes to the error output.
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Has(run.err, "none.bbs: open: No such file or directory")) << run.err;
}

TEST(ExitInfoTool, BadArgumentsWriteNothing) {
  FakeMachine machine;
  // Each row has a single fault, so a row cannot pass because of some other mistake. Some faults
  // depend on the layout: qbbs has no place for a password, ra2 needs one, --plain-password does
  // not suit the default layout, and a line break in a name would shift the lines of DOOR.SYS.
  const std::vector<std::string> cases[] = {
      {"make", "x.bbs", "--password", "pw", "--baud", "0"},
      {"make", "x.bbs", "--name", std::string(36, 'n'), "--password", "pw", "--baud", "0"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "70000"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "fast"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--flags", "1,2,3"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--colour", "red"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--layout", "ra3"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--layout", "qbbs"},
      {"make", "x.bbs", "--name", "N", "--baud", "0", "--layout", "ra2"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--plain-password"},
      {"make", "x.bbs", "--name", "N", "--password", std::string(16, 'p'), "--baud", "0",
       "--layout", "ra2"},
      {"make", "x.bbs", "--name", "N\r\nX", "--password", "pw", "--baud", "0", "--layout",
       "doorsys"},
      {"show", "x.bbs", "--name", "N"},
      {"show"},
      {"print", "x.bbs"},
  };
  // The row is copied because the command word is put in front of it, and the table itself is
  // const.
  for (auto arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    arguments.insert(arguments.begin(), "exitinfo");
    ExpectUsageError(RunTool(machine, arguments), "exitinfo");
  }
  // All rows share one machine and name the same file, so this one check catches a write by any of
  // them.
  EXPECT_FALSE(machine.HasFile("x.bbs"));
}

TEST(ExitInfoTool, FlagSetsAsBinaryOrNumbers) {
  // Only an entry of exactly eight digits is read as binary: 00000010 gives 2, while the short
  // "10" in the same row gives ten.
  const struct {
    std::string text;
    bool valid;
    uint8_t expected[4];
  } cases[] = {
      {"10000001,0,255,00000100", true, {0x81, 0, 0xFF, 0x04}},
      {"1,2,3,4", true, {1, 2, 3, 4}},
      {"00000010,00000000,11111111,10", true, {2, 0, 0xFF, 10}},
      {"1,2,3", false, {}},
      {"1,2,3,4,5", false, {}},
      {"256,0,0,0", false, {}},
      {"-1,0,0,0", false, {}},
      {"0x10,0,0,0", false, {}},
      {"1,,3,4", false, {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    uint8_t flags[4] = {};
    ASSERT_EQ(ParseFlagBytes(row.text, flags), row.valid);
    // A refused text has no expected bytes, and what is left in flags after a failure is not
    // tested.
    if (!row.valid) continue;
    for (int set = 0; set < 4; ++set) EXPECT_EQ(flags[set], row.expected[set]) << set;
  }
}

TEST(AdminTool, EveryCommandHasHelp) {
  FakeMachine machine;
  const struct {
    std::vector<std::string> arguments;
    std::string usage;
  } cases[] = {
      {{"--help"}, "usage: ringstay-admin COMMAND"},
      {{"check", "--help"}, "usage: ringstay-admin check"},
      {{"dir", "--help"}, "usage: ringstay-admin dir"},
      {{"dir", "add", "--help"}, "usage: ringstay-admin dir"},
      {{"exitinfo", "--help"}, "usage: ringstay-admin exitinfo"},
      {{"exitinfo", "make", "--help"}, "usage: ringstay-admin exitinfo"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.usage);
    const ToolRun run = RunTool(machine, row.arguments);
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can only match at the very start, so the usage line must
    // come first in the normal output.
    EXPECT_EQ(run.out.rfind(row.usage, 0), 0u) << run.out;
  }
  const ToolRun unknown = RunTool(machine, {"frobnicate"});
  ExpectUsageError(unknown, "");
  EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos);
  // Running the tool with no command at all is a usage error too, not a request for help.
  ExpectUsageError(RunTool(machine, {}), "");
}

}  // namespace
}  // namespace ringstay
