// The ends of a run during start-up: command line, configuration, SYSOPNAME, serial
// driver and caller record.
#include <gtest/gtest.h>

#include "fixtures/scenario.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool AnyTransmit(const FakeFossil& fossil) {
  for (const DriverRequest& request : fossil.requests) {
    if (request.asked.function == FossilFunction::kSend) return true;
  }
  return false;
}

// The log's header block has this line above and below its text; the tests build the expected
// block from it.
const std::string kRule = "     " + std::string(48, '%') + "\r\n";
const std::string kAborting = "\r\nRingstay is aborting... Please notify the Sysop.\r\n";

// The configuration names a log file, so the missing log is a second sign that it was never read,
// beside the empty SYSOPNAME.
TEST(Startup, TwoArgumentsEndWithCodeThirteenBeforeTheConfiguration) {
  Scenario s;
  s.Config("SYSOPNAME Jim\nLOGPATH ringstay.log\n");
  const uint32_t start = s.m.clock.ticks;
  EXPECT_EQ(s.Run("rg.cfg other.cfg"), 13);
  EXPECT_EQ(s.OperatorSaw(),
            "\r\nInvalid # of Command Line Arguments... Aborting\r\n"
            "usage: ringstay [CONFIG]  (ringstay --help tells more)\r\n");
  // The message stays up for three seconds, counted as 18 ticks each: 54 ticks on the fake clock.
  EXPECT_EQ(TicksBetween(start, s.m.clock.ticks), 3u * 18u);
  EXPECT_FALSE(s.m.HasFile("ringstay.log"));
  EXPECT_EQ(s.p.settings.SYSOPNAME, "") << "the configuration was not read";
  EXPECT_FALSE(s.m.fossil.everOpened);
}

TEST(Startup, MissingConfigurationEndsWithCodeOneAndTellsOnlyTheOperator) {
  const struct {
    std::string tail;
    std::string path;
  } cases[] = {{"", "rg.cfg"}, {" \tmy.cfg  ", "my.cfg"}};  // named as the BBS gave it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    Scenario s;
    EXPECT_EQ(s.Run(c.tail), 1);
    EXPECT_EQ(s.OperatorSaw(), "\r\nCould not open " + c.path + " - aborting run.\r\n" +
                                   s.m.Path(c.path) + ": open: No such file or directory\r\n");
    EXPECT_FALSE(AnyTransmit(s.m.fossil)) << "nothing went to the modem or the caller";
    EXPECT_EQ(s.CallerSaw(), "");
  }
}

// The log that this early end creates gets its title all the same.
TEST(Startup, MissingSysopNameEndsWithCodeThreeAndLogsWithItsHeader) {
  Scenario s;
  s.Config("% no operator\nLOGPATH ringstay.log\nPORT 1\nSYSOPNAME\n");
  EXPECT_EQ(s.Run("rg.cfg"), 3);
  EXPECT_EQ(s.File("ringstay.log"),
            "\r\n" + kRule + "     %%% Ringstay 1.28R  Log File % 03-05 % 14:03 %%%\r\n" + kRule +
                "\r\n" +
                "! 05 Mar 14:03:22 RGST ABORTED - \r\n"
                "  05 Mar 14:03:22 RGST ERROR: SysopName missing in RG.CFG\r\n");
  EXPECT_TRUE(Contains(s.OperatorSaw(), kAborting));
  EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\nSysopName missing in RG.CFG\r\n"));
  EXPECT_FALSE(Contains(s.CallerSaw(), "SysopName"));  // the operator's business only
  EXPECT_FALSE(s.m.fossil.everOpened);
}

// A flag line works on the caller's present flags, so the record is read while the configuration
// is still being read, from the path in force at that line. Here that is still exitinfo.bbs. The x
// in first place turns on bit 0 and the Ns leave the rest alone: 0xF0 becomes 0xF1.
TEST(Startup, FlagLineBeforeExitInfoPathReadsTheDefaultRecord) {
  Scenario s;
  CallerSpec caller;
  caller.flags[0] = 0xF0;
  s.Caller(caller);  // exitinfo.bbs; node2.bbs is missing
  s.Config("SYSOPNAME Jim\nAFLAG xNNNNNNN\nEXITINFOPATH node2.bbs\n");
  EXPECT_EQ(s.Run(), 1);
  EXPECT_EQ(s.p.settings.newFlags[0], 0xF1);
  EXPECT_TRUE(s.p.settings.anyFlagGiven);
  EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\nCould not open node2.bbs - aborting run.\r\n"))
      << "the record is loaded again at start-up from the configured path";
}

TEST(Startup, FlagLineWithoutTheDefaultRecordEndsWithCodeOne) {
  Scenario s;
  s.Caller(CallerSpec{}, "node2.bbs");
  s.Config("SYSOPNAME Jim\nLOGPATH ringstay.log\nAFLAG X\nEXITINFOPATH node2.bbs\n");
  EXPECT_EQ(s.Run(), 1);
  EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\nCould not open exitinfo.bbs - aborting run.\r\n"));
  const std::string log = s.File("ringstay.log");
  EXPECT_TRUE(Contains(log, "\r\n" + kRule + "     %%% Ringstay 1.28R  Log File % 03-05 % 14:03 %%%\r\n" +
                                kRule))
      << "the header composed by the first entry";
  EXPECT_TRUE(Contains(log, "! 05 Mar 14:03:22 RGST ABORTED - \r\n"));
  EXPECT_TRUE(Contains(log, "  05 Mar 14:03:22 RGST ERROR: exitinfo.bbs - " +
                                s.m.Path("exitinfo.bbs") +
                                ": open: No such file or directory\r\n"));
  EXPECT_FALSE(s.m.fossil.everOpened);
}

TEST(Startup, MissingCallerRecordEndsWithCodeOne) {
  Scenario s;
  s.Config("SYSOPNAME Jim\nLOGPATH ringstay.log\n");
  EXPECT_EQ(s.Run(), 1);
  EXPECT_TRUE(Contains(s.OperatorSaw(), "\r\nCould not open exitinfo.bbs - aborting run.\r\n"));
  EXPECT_EQ(s.CallerSaw(), "\a" + kAborting);
  const std::string log = s.File("ringstay.log");
  EXPECT_TRUE(Contains(log, "ABORTED - \r\n"));
  EXPECT_TRUE(Contains(log, "ERROR: exitinfo.bbs - " + s.m.Path("exitinfo.bbs") +
                                ": open: No such file or directory\r\n"));
  EXPECT_TRUE(s.m.fossil.everOpened);
  EXPECT_FALSE(s.m.fossil.isOpen) << "the port is released before the end";
}

TEST(Startup, NoSerialDriverEndsWithCodeSix) {
  Scenario s;
  s.Caller(CallerSpec{});
  s.Config("SYSOPNAME Jim\nLOGPATH ringstay.log\nPORT 1\n");
  s.m.fossil.openResult = 0;
  s.m.fossil.openFailure = "/dev/ttyS1: Permission denied";
  EXPECT_EQ(s.Run(), 6);
  EXPECT_TRUE(Contains(s.OperatorSaw(),
                       "\r\nRingstay could not Initialize FOSSIL driver.\r\n"
                       "/dev/ttyS1: Permission denied\r\n"));
  EXPECT_TRUE(Contains(s.OperatorSaw(), kAborting));
  const std::string log = s.File("ringstay.log");
  EXPECT_TRUE(Contains(log, "ABORTED - \r\n"));
  EXPECT_TRUE(Contains(log, "ERROR: NO FOSSIL - /dev/ttyS1: Permission denied\r\n"));
  EXPECT_EQ(s.m.fossil.requests.front().port, 1);
}

}  // namespace
}  // namespace ringstay
