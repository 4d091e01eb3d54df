// The configuration check, run on small configurations in a temporary folder.
#include "admin/config_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "admin/admin_test_support.h"
#include "admin/keyword_table.h"
#include "fakes/scenario.h"

namespace ringstay {
namespace {

// Everything a sound configuration needs, with the files it names.
std::string SoundLines() {
  return "SYSOPNAME Jane Sysop\r\n"
         "DEVICE /dev/null\r\n"
         "MAXATTEMPTS 3\r\n"
         "MODEMTIMEOUT 45\r\n"
         "USERTIMEOUT 120\r\n"
         "VALIDGOODBYE valid.txt\r\n"
         "INVALIDGOODBYE invalid.txt\r\n";
}

class ConfigCheck : public ::testing::Test {
 protected:
  ConfigCheck() {
    machine.WriteFile("valid.txt", "Welcome\r\n");
    machine.WriteFile("invalid.txt", "Sorry\r\n");
    machine.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  }
  ToolRun Check(const std::string& content) {
    machine.WriteFile("rg.cfg", content);
    return RunTool(machine, {"check"});
  }
  FakeMachine machine;
};

TEST_F(ConfigCheck, SoundConfigurationHasNoWarnings) {
  const ToolRun run = Check("% a comment\r\n" + SoundLines() +
                            "port 2\r\nmodeminit atz|\r\nSYSNAME1  Welcome \r\n\r\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("rg.cfg: no warnings"), std::string::npos);
  // Keywords in any case, values as the program stores them.
  EXPECT_NE(run.out.find("PORT             2  -- "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("MODEMINIT        \"ATZ\\r\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("SYSNAME1         \" Welcome \""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("a comment"), std::string::npos);
}

TEST_F(ConfigCheck, TyposEachGetTheirWarning) {
  const ToolRun run = Check(
      "SYSOPNAME Jane Sysop\r\n"
      "DEVICE /dev/null\r\n"
      "SYSNAM1 The Board\r\n"
      "MAXATTEMPTS abc\r\n"
      "MODEMTIMEOUT 45\r\n"
      "logstyle fd\r\n"
      "VALIDGOODBYE missing.txt\r\n"
      "INVALIDGOODBYE invalid.txt\r\n");
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg:3: warning: unknown keyword \"SYSNAM1\" (did you mean SYSNAME1?)",
      "rg.cfg:4: warning: MAXATTEMPTS \"abc\" is not a number: it reads as 0",
      "rg.cfg:4: warning: MAXATTEMPTS is missing or 0",
      "rg.cfg:6: warning: LOGSTYLE \"fd\" is not \"FD\": the style is matched with its case",
      "rg.cfg:7: warning: VALIDGOODBYE \"missing.txt\" does not exist",
      "rg.cfg: warning: USERTIMEOUT is missing or 0",
      "rg.cfg: 6 warnings",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(CountOf(run.out, ": warning: "), 6) << run.out;
}

TEST_F(ConfigCheck, LinesTheReaderIgnoresAndListsThatOverflow) {
  const ToolRun run =
      Check(SoundLines() +
            " SYSOPNAME Indented\r\n"
            "QUICKPHONE homephone\r\nQUICKPHONE dataphone\r\nQUICKPHONE homephone\r\n"
            "AREACODE 1\r\nAREACODE 2\r\nAREACODE 3\r\nAREACODE 4\r\nAREACODE 5\r\n"
            "AREACODE 6\r\n"
            "EDITPHONE\r\n"
            "PORT 99999\r\n");
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg:8: warning: the line begins with a blank",
      "rg.cfg:11: warning: QUICKPHONE line 3: only the first two count",
      "rg.cfg:17: warning: AREACODE line 6: the list has room for five, ringstay ignores this one",
      "rg.cfg:18: warning: EDITPHONE has no value",
      "rg.cfg:19: warning: PORT \"99999\" is outside -32768..32767: it is stored as 32767",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(CountOf(run.out, ": warning: "), 5) << run.out;
  // The indented line changed nothing: the sysop is still the first one.
  EXPECT_EQ(run.out.find("Indented\""), std::string::npos);
}

TEST_F(ConfigCheck, FlagLineWithoutCallerRecordIsAWarningAndWritesNoLog) {
  machine.WriteFile("door.bbs", ExitInfoBytes(CallerSpec{}));
  const ToolRun run = Check(SoundLines() +
                            "LOGPATH ringstay.log\r\n"
                            "EXITINFOPATH gone.bbs\r\n"
                            "AFLAG XN-\r\n"
                            "EXITINFOPATH door.bbs\r\n"
                            "BFLAG X\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("rg.cfg:10: warning: AFLAG loads the caller record \"gone.bbs\", which "
                         "cannot be opened: ringstay would end the run here with exit code 1 "
                         "(a flag line reads the record named when it is read"),
            std::string::npos)
      << run.out;
  // The check went on after the abort, and the later flag line read the record.
  EXPECT_NE(run.out.find("BFLAG            00000001"), std::string::npos) << run.out;
  EXPECT_EQ(CountOf(run.out, ": warning: "), 1) << run.out;
  EXPECT_FALSE(machine.HasFile("ringstay.log"));
}

TEST_F(ConfigCheck, MissingFilesAndDevice) {
  machine.WriteFile("rg.cfg",
                    "SYSOPNAME Jane\r\nMAXATTEMPTS 3\r\nMODEMTIMEOUT 45\r\nUSERTIMEOUT 60\r\n"
                    "INVALIDGOODBYE invalid.txt\r\nLONGDISTANCE noldcall\r\n"
                    "EXITINFOPATH nobody.bbs\r\nDEVICE /nonexistent/ttyS9\r\n");
  const ToolRun run = RunTool(machine, {"check"});
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg: warning: VALIDGOODBYE is not given",
      "rg.cfg: warning: LDGOODBYE is not given",
      "rg.cfg:7: warning: EXITINFOPATH \"nobody.bbs\" does not exist",
      "rg.cfg:8: warning: the port cannot be opened: /nonexistent/ttyS9: open: No such file",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(CountOf(run.out, ": warning: "), 4) << run.out;
}

TEST_F(ConfigCheck, DeviceMissingOrMalformed) {
  const struct {
    std::string deviceLine;
    std::string warning;  // "" for none
  } cases[] = {
      {"", "rg.cfg: warning: DEVICE is not given: ringstay uses /dev/ttyS3 for PORT 3"},
      {"DEVICE \r\n", "rg.cfg:8: warning: DEVICE is empty: ringstay uses /dev/ttyS3 for PORT 3"},
      {"DEVICE rfc2217://modem.local:7000\r\n", ""},
      {"DEVICE rfc2217://[::1]:7000\r\n", ""},
      {"DEVICE rfc2217://modem.local:telnet\r\n", ""},
      {"DEVICE rfc2217://[::1]7000\r\n", "is not rfc2217://HOST:PORT"},
      {"DEVICE rfc2217://host:\r\n", "is not rfc2217://HOST:PORT"},
      {"DEVICE rfc2217://\r\n", "is not rfc2217://HOST:PORT"},
      {"DEVICE rfc2217://modem.local\r\n", "is not rfc2217://HOST:PORT"},
      {"DEVICE rfc2217://:7000\r\n", "is not rfc2217://HOST:PORT"},
      {"DEVICE rfc2217://host:70000\r\n", "is not rfc2217://HOST:PORT"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.deviceLine);
    const ToolRun run = Check(
        "SYSOPNAME Jane\r\nMAXATTEMPTS 3\r\nMODEMTIMEOUT 45\r\nUSERTIMEOUT 60\r\nPORT 3\r\n"
        "VALIDGOODBYE valid.txt\r\nINVALIDGOODBYE invalid.txt\r\n" +
        row.deviceLine);
    if (row.warning.empty()) {
      EXPECT_EQ(run.status, 0) << run.out;
    } else {
      EXPECT_NE(run.out.find(row.warning), std::string::npos) << run.out;
    }
  }
}

// The caller record's layout is named; a record ringstay would refuse is a warning.
TEST_F(ConfigCheck, TheCallerRecordAsRingstayWouldReadIt) {
  const struct {
    std::string record;
    std::string note;     // "" for none
    std::string warning;  // "" for none
  } cases[] = {
      {ExitInfoBytes(CallerSpec{}, RecordLayout::kRemoteAccess2),
       "rg.cfg:8: note: EXITINFOPATH \"node.bbs\" holds a RemoteAccess 2.x record, 2363 bytes",
       ""},
      {"COM1:\r\n2400\r\n", "rg.cfg:8: note: EXITINFOPATH \"node.bbs\" holds a DOOR.SYS record, 2 lines",
       "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\": DOOR.SYS holds no password for this caller"},
      {ExitInfoBytes(CallerSpec{}, RecordLayout::kQuickBbs),
       "holds a QuickBBS-style record, 903 bytes",
       "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\": EXITINFO.BBS holds no password for this "
       "caller: ringstay would refuse to validate (exit code 1, nothing dialled)"},
      {std::string(10, 'x'), "",
       "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\" holds 10 bytes, too few for a caller "
       "record (the smallest layout has 452): ringstay ends the run with exit code 1"},
      {"", "", "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\" is empty"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.warning);
    machine.WriteFile("node.bbs", row.record);
    const ToolRun run = Check(SoundLines() + "EXITINFOPATH node.bbs\r\n");
    if (!row.note.empty()) {
      EXPECT_NE(run.out.find(row.note), std::string::npos) << run.out;
    }
    if (row.warning.empty()) {
      EXPECT_EQ(run.status, 0) << run.out;
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.out.find(row.warning), std::string::npos) << run.out;
    }
  }
}

TEST_F(ConfigCheck, TheProgramOfValidCommand) {
  machine.WriteFile("update.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(machine.Path("update.sh").c_str(), 0755), 0);
  machine.WriteFile("notes.txt", "");
  const struct {
    std::string line;
    std::string finding;
    bool warning;
  } cases[] = {
      {"VALIDCOMMAND sh -c \"exit 0\" {user}", "rg.cfg:8: note: VALIDCOMMAND runs /", false},
      {"VALIDCOMMAND ./update.sh {user} {security}", "rg.cfg:8: note: VALIDCOMMAND runs " +
                                                         machine.Path("./update.sh"),
       false},
      {"VALIDCOMMAND no-such-program-here --user={user}",
       "rg.cfg:8: warning: VALIDCOMMAND program \"no-such-program-here\" is not found on PATH: "
       "every validated run would end with exit code 1",
       true},
      {"VALIDCOMMAND ./notes.txt", "VALIDCOMMAND program \"./notes.txt\" is not an executable file",
       true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    const ToolRun run = Check(SoundLines() + row.line + "\r\n");
    EXPECT_EQ(run.status, row.warning ? 1 : 0) << run.out;
    EXPECT_NE(run.out.find(row.finding), std::string::npos) << run.out;
  }
}

TEST_F(ConfigCheck, UnreadableFileAndUsage) {
  ToolRun run = RunTool(machine, {"check", machine.Path("none.cfg")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("none.cfg: open: No such file or directory"), std::string::npos)
      << run.err;
  run = RunTool(machine, {"check", "a.cfg", "b.cfg"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("usage: ringstay-admin check"), std::string::npos);
}

TEST(ConfigCheckRules, NumbersAsTheReaderReadsThem) {
  const struct {
    std::string value;
    bool number;
  } cases[] = {
      {"3", true},  {" 3", true},   {"-2", true},  {"+1.5", true}, {".5", true},
      {"0", true},  {"abc", false}, {"", false},   {"  ", false},  {"-", false},
      {".", false}, {"\t5", false}, {"x1", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(WrittenAsNumber(row.value), row.number);
  }
}

TEST(ConfigCheckRules, NearestKeywordOnlyForPlausibleTypos) {
  const struct {
    std::string typed;
    std::string nearest;
  } cases[] = {
      {"SYSOPNAM", "SYSOPNAME"},
      {"USERTIMEOUTS", "USERTIMEOUT"},
      {"MAXATEMPTS", "MAXATTEMPTS"},
      {"EXITINFO", "EXITINFOPATH"},
      {"AFLAGS", "AFLAG"},
      {"COLOUR", ""},
      {"X", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(NearestKeyword(row.typed), row.nearest);
  }
}

}  // namespace
}  // namespace ringstay
