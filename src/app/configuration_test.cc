// The configuration read at start-up: every line end, a missing file, SYSOPNAME, and a
// flag line whose caller record cannot be opened.
#include "app/configuration.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fixtures/scenario.h"
#include "io/run_end.h"

namespace ringstay {
namespace {

class ConfigFile : public ::testing::Test {
 protected:
  int Read() {
    return ExitCodeOf([&] { ReadConfiguration(p.io, p.settings, p.record); });
  }
  int CheckName() {
    return ExitCodeOf([&] { CheckSysopName(p.io, p.start.configPath); });
  }
  const Settings& s() const { return p.settings; }

  FakeMachine m;
  Program p{m.machine};
};

TEST_F(ConfigFile, ReadsEveryLineWhateverItsLineEnd) {
  m.WriteFile("RG.CFG", "SYSOPNAME Jim\r\nPORT 1\nMAXATTEMPTS 2\rLOGSTYLE FD\x1AUSERDIR x");
  p.start.configPath = "rg.cfg";
  ReadConfiguration(p.io, p.settings, p.record);
  EXPECT_EQ(s().SYSOPNAME, "Jim");
  EXPECT_EQ(s().PORT, 1);
  EXPECT_EQ(s().MAXATTEMPTS, 2);
  EXPECT_EQ(s().LOGSTYLE, LogStyle::kFd);
  EXPECT_FALSE(s().userDirOn) << "a Ctrl-Z ends the file";
  EXPECT_EQ(CheckName(), -1);
}

TEST_F(ConfigFile, MissingFileEndsWithCodeOneAndNoAbortRoutine) {
  p.start.configPath = "MY.CFG";
  p.start.configName = "my.cfg";
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(m.screen.shown(), "\r\nCould not open my.cfg - aborting run.\r\n" + m.Path("my.cfg") +
                                  ": open: No such file or directory\r\n");
  EXPECT_EQ(m.fossil.sent, "");
}

TEST_F(ConfigFile, EmptyFileGivesNoSysopNameAndCodeThree) {
  m.WriteFile("rg.cfg", "");
  ReadConfiguration(p.io, p.settings, p.record);
  EXPECT_EQ(CheckName(), 3);
  EXPECT_NE(m.screen.shown().find("\r\nSysopName missing in rg.cfg\r\n"), std::string::npos);
  EXPECT_NE(m.screen.shown().find("Ringstay is aborting... Please notify the Sysop."),
            std::string::npos);
}

TEST_F(ConfigFile, FlagLinesLoadTheRecordOfTheirMoment) {
  CallerSpec caller;
  caller.flags[0] = 0xF0;
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(caller));
  caller.flags[0] = 0x0F;
  m.WriteFile("node2.bbs", ExitInfoBytes(caller));
  m.WriteFile("rg.cfg", "AFLAG NNNNNNNN\r\nEXITINFOPATH node2.bbs\r\nBFLAG N\r\n");
  ReadConfiguration(p.io, p.settings, p.record);
  EXPECT_EQ(s().newFlags[0], 0xF0);
  EXPECT_EQ(p.record.flags(0), 0x0F) << "the record was loaded from the file of that moment";
}

TEST_F(ConfigFile, FlagLineBeforeExitInfoPathReadsTheDefaultFile) {
  std::remove(m.Path("exitinfo.bbs").c_str());
  CallerSpec caller;
  m.WriteFile("node2.bbs", ExitInfoBytes(caller));
  // The log is the one the file ends with, though its lines come after the flag line.
  m.WriteFile("rg.cfg",
              "LOGPATH first.log\r\nAFLAG X\r\nEXITINFOPATH node2.bbs\r\nLOGSTYLE FD\r\n"
              "LOGPATH ring.log\r\n");
  EXPECT_EQ(Read(), 1);
  const std::string reason = m.Path("exitinfo.bbs") + ": open: No such file or directory";
  EXPECT_NE(m.screen.shown().find("\r\nCould not open exitinfo.bbs - aborting run.\r\n" + reason +
                                  "\r\n"),
            std::string::npos);
  EXPECT_FALSE(m.HasFile("first.log"));
  EXPECT_EQ(m.ReadFile("ring.log").substr(m.ReadFile("ring.log").find("\r\n\r\n") + 4),
            "! 14:03:22  Ringstay ABORTED - \r\n"
            "  14:03:22  Ringstay ERROR: exitinfo.bbs - " +
                reason + "\r\n");
}

}  // namespace
}  // namespace ringstay
