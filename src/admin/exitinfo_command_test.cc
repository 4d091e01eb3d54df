// Making and showing caller records.
#include "admin/exitinfo_command.h"

#include <gtest/gtest.h>

#include "admin/admin_test_support.h"
#include "record/caller_record.h"

namespace ringstay {
namespace {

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

TEST(ExitInfoTool, MakeThenShowRoundTrip) {
  FakeMachine machine;
  ToolRun run = RunTool(machine, kFullRecord);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::string bytes = machine.ReadFile("exitinfo.bbs");
  ASSERT_EQ(bytes.size(), kCallerRecordSize);
  CallerRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  EXPECT_EQ(static_cast<uint16_t>(record.baud()), 38400);
  EXPECT_EQ(record.callerName(), "Jane Caller");
  EXPECT_EQ(record.password(), "Secret7");
  EXPECT_EQ(record.dataPhone(), "555-123-4567");
  EXPECT_EQ(record.flags(0), 0x81);
  EXPECT_EQ(record.flags(3), 0x04);
  EXPECT_EQ(record.userRecordNumber(), 513);
  // Every byte outside the fields the program uses is 0.
  const struct {
    size_t from;
    size_t to;
  } unused[] = {{2, 241}, {345, 361}, {365, 373}, {375, 435}, {437, 445}, {447, 1493}};
  for (const auto& range : unused) {
    for (size_t i = range.from; i < range.to; ++i) {
      ASSERT_EQ(bytes[i], '\0') << "offset " << i;
    }
  }

  run = RunTool(machine, {"exitinfo", "show", "exitinfo.bbs"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string expected[] = {
      "  baud              38400\n",
      "  callerName        \"Jane Caller\"\n",
      "  location          \"Springfield\"\n",
      "  password          \"*******\"\n",
      "  dataPhone         \"555-123-4567\"\n",
      "  homePhone         \"5559876543\"\n",
      "  flagsA            10000001\n",
      "  flagsB            00000000\n",
      "  flagsC            11111111\n",
      "  flagsD            00000100\n",
      "  securityLevel     10\n",
      "  timeLimit         60\n",
      "  userRecordNumber  513\n",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(run.out.find("Secret7"), std::string::npos);

  run = RunTool(machine, {"exitinfo", "show", "exitinfo.bbs", "--show-password"});
  EXPECT_NE(run.out.find("  password          \"Secret7\"\n"), std::string::npos);
}

TEST(ExitInfoTool, MakeRefusesToOverwriteUnlessForced) {
  FakeMachine machine;
  machine.WriteFile("EXITINFO.BBS", "the BBS's own record");
  ToolRun run = RunTool(machine, kFullRecord);  // names it in small letters
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("EXITINFO.BBS exists; nothing was written (--force replaces it)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(machine.ReadFile("EXITINFO.BBS"), "the BBS's own record");

  std::vector<std::string> forced = kFullRecord;
  forced.push_back("--force");
  run = RunTool(machine, forced);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(machine.ReadFile("EXITINFO.BBS").size(), kCallerRecordSize);
  EXPECT_FALSE(machine.HasFile("exitinfo.bbs"));
}

TEST(ExitInfoTool, ShowOfAShortOrMissingFile) {
  FakeMachine machine;
  std::string shortRecord(300, '\0');
  shortRecord[0] = 0x60;  // 2400 baud
  shortRecord[1] = 0x09;
  shortRecord[241] = 3;
  shortRecord.replace(242, 3, "Bob");
  machine.WriteFile("short.bbs", shortRecord);
  ToolRun run = RunTool(machine, {"exitinfo", "show", "short.bbs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("  baud              2400\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  callerName        \"Bob\"\n"), std::string::npos);
  EXPECT_NE(run.out.find("the file holds 300 of the record's 1493 bytes"), std::string::npos);

  run = RunTool(machine, {"exitinfo", "show", "none.bbs"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("none.bbs: open: No such file or directory"), std::string::npos)
      << run.err;
}

TEST(ExitInfoTool, BadArgumentsWriteNothing) {
  FakeMachine machine;
  const std::vector<std::string> cases[] = {
      {"make", "x.bbs", "--password", "pw", "--baud", "0"},
      {"make", "x.bbs", "--name", std::string(36, 'n'), "--password", "pw", "--baud", "0"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "70000"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "fast"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--flags", "1,2,3"},
      {"make", "x.bbs", "--name", "N", "--password", "pw", "--baud", "0", "--colour", "red"},
      {"show", "x.bbs", "--name", "N"},
      {"show"},
      {"print", "x.bbs"},
  };
  for (auto arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    arguments.insert(arguments.begin(), "exitinfo");
    ExpectUsageError(RunTool(machine, arguments), "exitinfo");
  }
  EXPECT_FALSE(machine.HasFile("x.bbs"));
}

TEST(ExitInfoTool, FlagSetsAsBinaryOrNumbers) {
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
    EXPECT_EQ(run.out.rfind(row.usage, 0), 0u) << run.out;
  }
  const ToolRun unknown = RunTool(machine, {"frobnicate"});
  ExpectUsageError(unknown, "");
  EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos);
  ExpectUsageError(RunTool(machine, {}), "");
}

}  // namespace
}  // namespace ringstay
