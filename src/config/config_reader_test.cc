// Configuration lines, value rules, and the flag lines that read the caller record of
// their moment.
#include "config/config_reader.h"
#include "platform/files/text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace ringstay {
namespace {

TEST(IntegerValue, NearestIntegerWithHalvesToEvenClampedToSixteenBits) {
  const struct {
    std::string value;
    int16_t expected;
  } cases[] = {
      {"2", 2},
      {" 2", 2},
      {"  2", 2},
      {"-3", -3},
      {"+4", 4},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"2.51", 3},
      {"2.4999", 2},
      {"2.50000", 2},
      {"0.5", 0},
      {"1.5", 2},
      {".5", 0},
      {".6", 1},
      {"5.", 5},
      {"abc", 0},
      {"", 0},
      {"12abc", 12},
      {"1 2", 1},
      {"\t5", 0},
      {"- 5", 0},
      {"-", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", 32767},
      {"-32769", -32768},
      {"32767.5", 32767},
      {"-32768.5", -32768},
      {"99999999999999999999", 32767},
      {"-99999999999999999999.9", -32768},
      {"1e3", 1},
      {"0x10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.value + "\"");
    EXPECT_EQ(IntegerValue(c.value), c.expected);
  }
}

TEST(SecondsValue, KeepsTheFraction) {
  const struct {
    std::string value;
    float expected;
  } cases[] = {
      {"30", 30.0f}, {"2.5", 2.5f}, {" 1.25x", 1.25f}, {"abc", 0.0f}, {"-1", -1.0f}, {".75", 0.75f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_FLOAT_EQ(SecondsValue(c.value), c.expected);
  }
}

TEST(ModemStringValue, CapitalsAndBarsToCarriageReturns) {
  EXPECT_EQ(ModemStringValue("atz|"), "ATZ\r");
  EXPECT_EQ(ModemStringValue("|||"), "\r\r\r");
  EXPECT_EQ(ModemStringValue("at&f1 s0=0|~"), "AT&F1 S0=0\r~");
  EXPECT_EQ(ModemStringValue(""), "");
}

// Caller records by file name, as a flag line would find them; every look is noted.
class RecordsByName : public FlagSource {
 public:
  uint8_t CurrentFlags(const Settings& settings, int set) override {
    asked.push_back(settings.EXITINFOPATH);
    logs.push_back(settings.LOGPATH + (settings.LOGSTYLE == LogStyle::kFd ? " FD" : " BINK"));
    return flags[settings.EXITINFOPATH][static_cast<size_t>(set)];
  }
  std::map<std::string, std::array<uint8_t, 4>> flags;
  std::vector<std::string> asked;
  std::vector<std::string> logs;  // the log as each flag line found it
};

class ConfigLines : public ::testing::Test {
 protected:
  void Apply(const std::string& lines) {
    size_t start = 0;
    while (start <= lines.size()) {
      size_t end = lines.find('\n', start);
      if (end == std::string::npos) end = lines.size();
      ApplyConfigurationLine(settings, lines.substr(start, end - start), records);
      start = end + 1;
    }
  }
  const Settings& s() const { return settings; }

  Settings settings;
  RecordsByName records;
};

TEST_F(ConfigLines, EveryKeywordReachesItsSetting) {
  const struct {
    std::string line;
    std::function<bool(const Settings&)> holds;
  } cases[] = {
      {"SYSOPNAME Jim Bob", [](const Settings& s) { return s.SYSOPNAME == "Jim Bob"; }},
      {"SYSNAME1 One", [](const Settings& s) { return s.SYSNAME1 == "One"; }},
      {"SYSNAME2 Two", [](const Settings& s) { return s.SYSNAME2 == "Two"; }},
      {"PORT 1", [](const Settings& s) { return s.PORT == 1; }},
      {"DEVICE rfc2217://Host:7000",
       [](const Settings& s) { return s.DEVICE == "rfc2217://Host:7000"; }},
      {"DIALPREFIX atdt|", [](const Settings& s) { return s.DIALPREFIX == "ATDT|"; }},
      {"LONGDISTANCE noldcall",
       [](const Settings& s) { return s.LONGDISTANCE == LongDistance::kNoLdCall; }},
      {"MAXATTEMPTS 3", [](const Settings& s) { return s.MAXATTEMPTS == 3; }},
      {"MODEMTIMEOUT 45.5", [](const Settings& s) { return s.MODEMTIMEOUT == 45.5f; }},
      {"USERTIMEOUT 60", [](const Settings& s) { return s.USERTIMEOUT == 60.0f; }},
      {"MODEMINIT atz|", [](const Settings& s) { return s.MODEMINIT == "ATZ\r"; }},
      {"MODEMRESET noatz", [](const Settings& s) { return s.MODEMRESET == "NOATZ"; }},
      {"LOGPATH Ring.log",
       [](const Settings& s) { return s.LOGPATH == "Ring.log" && s.loggingOn; }},
      {"LOGSTYLE fd", [](const Settings& s) { return s.LOGSTYLE == LogStyle::kBink; }},
      {"USERDIR Phone.dir",
       [](const Settings& s) { return s.USERDIR == "Phone.dir" && s.userDirOn; }},
      {"BADNUMBER Bad.txt",
       [](const Settings& s) { return s.BADNUMBER == "Bad.txt" && s.badNumberOn; }},
      {"MODEMSUFFIX ;|", [](const Settings& s) { return s.MODEMSUFFIX == ";|"; }},
      {"WAITTIME 5", [](const Settings& s) { return s.WAITTIME == 5; }},
      {"OFFHOOK ath1|", [](const Settings& s) { return s.OFFHOOK == "ATH1\r"; }},
      {"ONHOOK ath0|", [](const Settings& s) { return s.ONHOOK == "ATH0\r"; }},
      {"AREACODE 555",
       [](const Settings& s) { return s.AREACODE[0] == "555" && s.areaCodeCount == 1; }},
      {"YOURCODELD nostrip",
       [](const Settings& s) { return s.YOURCODELD == YourCodeLd::kNoStrip; }},
      {"EDITPHONE 1",
       [](const Settings& s) { return s.EDITPHONE == "1" && s.editing == Editing::kAllowed; }},
      {"QUICKPHONE homephone",
       [](const Settings& s) { return s.QUICKPHONE[0] == "HOMEPHONE" && s.quickPhoneCount == 1; }},
      {"VALIDGOODBYE Valid.txt", [](const Settings& s) { return s.VALIDGOODBYE == "Valid.txt"; }},
      {"EXITINFOPATH C:\\RA\\ExitInfo.bbs",
       [](const Settings& s) { return s.EXITINFOPATH == "C:\\RA\\ExitInfo.bbs"; }},
      {"INVALIDGOODBYE Bad.txt", [](const Settings& s) { return s.INVALIDGOODBYE == "Bad.txt"; }},
      {"LDGOODBYE Ld.txt", [](const Settings& s) { return s.LDGOODBYE == "Ld.txt"; }},
      {"YOURCITYST Springfield, IL",
       [](const Settings& s) { return s.YOURCITYST == "Springfield, IL"; }},
      {"HITANYKEY yes", [](const Settings& s) { return s.HITANYKEY == HitAnyKey::kYes; }},
      {"SLOWMODEM off", [](const Settings& s) { return s.SLOWMODEM == SlowModem::kOff; }},
      {"VERIFYBY text", [](const Settings& s) { return s.VERIFYBY == VerifyBy::kText; }},
      {"DISPLAY direct",
       [](const Settings& s) { return s.DISPLAY == Display::kDirect && s.direct(); }},
      {"FOREGROUND 15", [](const Settings& s) { return s.FOREGROUND == 15; }},
      {"BACKGROUND 1", [](const Settings& s) { return s.BACKGROUND == 1; }},
      {"WINDOWFOREGROUND 14", [](const Settings& s) { return s.WINDOWFOREGROUND == 14; }},
      {"WINDOWBACKGROUND 4", [](const Settings& s) { return s.WINDOWBACKGROUND == 4; }},
      {"WINDOWFRAME 2", [](const Settings& s) { return s.WINDOWFRAME == 2; }},
      {"SECLEVEL 50", [](const Settings& s) { return s.SECLEVEL == 50 && s.secLevelGiven; }},
      {"TIMELIMIT 60", [](const Settings& s) { return s.TIMELIMIT == 60 && s.timeLimitGiven; }},
      {"LDSTART 2300", [](const Settings& s) { return s.LDSTART == 2300 && s.ldHoursGiven; }},
      {"LDSTOP 800", [](const Settings& s) { return s.LDSTOP == 800 && !s.ldHoursGiven; }},
      {"TWITLINE Bye now", [](const Settings& s) { return s.TWITLINE == "Bye now"; }},
      {"DOSSHELL yes", [](const Settings& s) { return s.DOSSHELL == DosShell::kYes; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    settings = Settings{};
    ApplyConfigurationLine(settings, c.line, records);
    EXPECT_TRUE(c.holds(s()));
  }
}

TEST_F(ConfigLines, KeywordIsEverythingBeforeTheFirstBlank) {
  Apply(
      "port 2\nMaxAttempts  3\nSYSNAME1  Welcome \nSYSNAME2\tTabbed\n LDSTOP 100\n%LOGPATH "
      "x\n\nYOURCITYST");
  EXPECT_EQ(s().PORT, 2);
  EXPECT_EQ(s().MAXATTEMPTS, 3);  // the value " 3" reads as 3
  EXPECT_EQ(s().SYSNAME1, " Welcome ");
  EXPECT_EQ(s().SYSNAME2, "");  // "SYSNAME2\tTabbed" is one unknown keyword
  EXPECT_EQ(s().LDSTOP, 0);     // a line that begins with a blank has no keyword
  EXPECT_FALSE(s().loggingOn);  // a comment
  EXPECT_EQ(s().YOURCITYST, "");
}

TEST_F(ConfigLines, LineWithoutABlankGivesAnEmptyValue) {
  Apply("SYSOPNAME Jim\nSYSOPNAME\nLOGPATH");
  EXPECT_EQ(s().SYSOPNAME, "");
  EXPECT_TRUE(s().loggingOn);
  EXPECT_EQ(s().LOGPATH, "");
}

TEST_F(ConfigLines, LaterLinesReplaceButSwitchesStayOn) {
  Apply(
      "EDITPHONE 2\nEDITPHONE 0\nYOURCODELD NOSTRIP\nYOURCODELD STRIP\nLOGSTYLE FD\nLOGSTYLE BINK\n"
      "SECLEVEL 5\nSECLEVEL abc");
  EXPECT_EQ(s().editing, Editing::kPermanent);
  EXPECT_EQ(s().YOURCODELD, YourCodeLd::kNoStrip);
  EXPECT_EQ(s().LOGSTYLE, LogStyle::kBink);
  EXPECT_EQ(s().SECLEVEL, 0);
  EXPECT_TRUE(s().secLevelGiven);
}

TEST_F(ConfigLines, EditPhoneTakesOnlyOneOrTwo) {
  Apply("EDITPHONE 3\nEDITPHONE 1 \nEDITPHONE yes");
  EXPECT_EQ(s().editing, Editing::kOff);
}

TEST_F(ConfigLines, ListsKeepTheirFirstEntries) {
  Apply(
      "QUICKPHONE homephone\nQUICKPHONE dataphone\nQUICKPHONE 5551234\n"
      "AREACODE 1\nAREACODE 2\nAREACODE 3\nAREACODE 4\nAREACODE 5\nAREACODE 6");
  EXPECT_EQ(s().quickPhoneCount, 2);
  EXPECT_EQ(s().QUICKPHONE[0], "HOMEPHONE");
  EXPECT_EQ(s().QUICKPHONE[1], "DATAPHONE");
  EXPECT_EQ(s().areaCodeCount, 5);
  EXPECT_EQ(s().AREACODE[4], "5");
}

TEST_F(ConfigLines, DefaultsStandWhenNothingIsGiven) {
  Apply("% only a comment\nUNKNOWN value");
  EXPECT_EQ(s().LOGSTYLE, LogStyle::kBink);
  EXPECT_EQ(s().EXITINFOPATH, "exitinfo.bbs");
  EXPECT_EQ(s().TWITLINE, "SYS ERROR - disconnecting . . .");
  EXPECT_EQ(s().YOURCODELD, YourCodeLd::kStrip);
  EXPECT_FALSE(s().anyFlagGiven);
  EXPECT_FALSE(s().loggingOn);
}

class FlagLines : public ConfigLines {
 protected:
  FlagLines() {
    records.flags["exitinfo.bbs"] = {0xF0, 0x05, 0, 0};
    records.flags["node2.bbs"] = {0x0F, 0x05, 0, 0};
  }
};

TEST_F(FlagLines, EachLineComputesItsByteFromTheRecordOfThatMoment) {
  Apply("AFLAG NNNNNNNN\nBFLAG nnnnnnnn");
  EXPECT_EQ(s().newFlags[0], 0xF0);
  EXPECT_EQ(s().newFlags[1], 0x05);
  EXPECT_TRUE(s().flagGiven[0] && s().flagGiven[1] && !s().flagGiven[2] && !s().flagGiven[3]);
  EXPECT_TRUE(s().anyFlagGiven);

  Apply("EXITINFOPATH node2.bbs\nAFLAG XNNN----\nCFLAG x-n\nDFLAG");
  EXPECT_EQ(s().newFlags[0], 0x0F);
  EXPECT_EQ(s().newFlags[2], 0x01);
  EXPECT_EQ(s().newFlags[3], 0x00);
  EXPECT_TRUE(s().flagGiven[3]);
  const std::vector<std::string> asked = {"exitinfo.bbs", "exitinfo.bbs", "node2.bbs", "node2.bbs",
                                          "node2.bbs"};
  EXPECT_EQ(records.asked, asked) << "each line reads the record of the file of its moment";
}

}  // namespace
}  // namespace ringstay

namespace ringstay {
namespace {

// A flag line may end the run while the file is read; its end is logged where the file
// says, whichever line comes first.
TEST(ReadSettings, TheLogIsTheFilesLastWordFromTheFirstLine) {
  const std::string lines =
      "AFLAG X\r\nLOGPATH first.log\r\nLOGSTYLE FD\r\nBFLAG N\r\nLOGPATH ring.log\r\n"
      "% LOGPATH comment.log\r\n";
  char path[] = "/tmp/ringstay-config-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(fd);
  TextReader file;
  ASSERT_TRUE(file.Open(DosFiles(), path).ok());
  Settings whole;
  RecordsByName records;
  ReadSettings(file, whole, records);
  std::remove(path);
  EXPECT_EQ(records.logs, (std::vector<std::string>{"ring.log FD", "ring.log FD"}));

  Settings byLine;
  RecordsByName same;
  for (const char* line :
       {"AFLAG X", "LOGPATH first.log", "LOGSTYLE FD", "BFLAG N", "LOGPATH ring.log"}) {
    ApplyConfigurationLine(byLine, line, same);
  }
  EXPECT_TRUE(whole == byLine) << "the settings are those of the lines in order";
  EXPECT_EQ(whole.LOGPATH, "ring.log");
  EXPECT_TRUE(whole.loggingOn);
}

}  // namespace
}  // namespace ringstay
