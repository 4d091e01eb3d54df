// The configuration check, run on small configurations in a temporary folder.
#include "admin/config_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "admin/admin_test_support.h"
#include "admin/keyword_listing.h"
#include "admin/value_checks.h"
#include "fakes/pty_pair.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {

class ConfigCheck : public ::testing::Test {
 protected:
  ConfigCheck() {
    machine.WriteFile("valid.txt", "Welcome\r\n");
    machine.WriteFile("invalid.txt", "Sorry\r\n");
    machine.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  }
  // Everything a sound configuration needs, with the files and the port it names.
  std::string SoundLines() const {
    const std::string device = "DEVICE " + port.url() + "\r\n";
    return "SYSOPNAME Jane Sysop\r\n" + device +
           "MAXATTEMPTS 3\r\n"
           "MODEMTIMEOUT 45\r\n"
           "USERTIMEOUT 120\r\n"
           "VALIDGOODBYE valid.txt\r\n"
           "INVALIDGOODBYE invalid.txt\r\n";
  }
  ToolRun Check(const std::string& content) {
    machine.WriteFile("rg.cfg", content);
    return RunTool(machine, {"check"});
  }
  FakeMachine machine;
  FakePortServer port;
};

// Besides plain values this takes forms that must pass without a warning: lower-case keywords and
// words, a comment, an empty line, flags in small letters, and a long-distance period that runs
// over midnight, from 2200 to 0700.
TEST_F(ConfigCheck, SoundConfigurationHasNoWarnings) {
  const ToolRun run = Check("% a comment\r\n" + SoundLines() +
                            "port 2\r\nmodeminit atz|\r\nSYSNAME1  Welcome \r\n\r\n"
                            "display direct\r\nslowmodem on\r\nLONGDISTANCE ldcall\r\n"
                            "AFLAG x1-0n\r\nLDSTART 2200\r\nLDSTOP 0700\r\n"
                            "LDGOODBYE valid.txt\r\nAREACODE 555\r\nEDITPHONE 2\r\n"
                            "LOGSTYLE FD\r\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("rg.cfg: no warnings"), std::string::npos);
  // Keywords in any case, values as the program stores them.
  EXPECT_NE(run.out.find("PORT             2  -- "), std::string::npos) << run.out;
  // Shows two changes made when the value is stored: atz becomes upper case, and the | turns into
  // a carriage return, printed as \r.
  EXPECT_NE(run.out.find("MODEMINIT        \"ATZ\\r\""), std::string::npos) << run.out;
  // One blank ends the keyword and the rest is value, so of the two blanks before Welcome the
  // second is kept, as is the one after it.
  EXPECT_NE(run.out.find("SYSNAME1         \" Welcome \""), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("a comment"), std::string::npos);
}

TEST_F(ConfigCheck, TyposEachGetTheirWarning) {
  const std::string device = "DEVICE " + port.url() + "\r\n";
  const ToolRun run = Check("SYSOPNAME Jane Sysop\r\n" + device +
                            "SYSNAM1 The Board\r\n"
                            "MAXATTEMPTS abc\r\n"
                            "MODEMTIMEOUT 45\r\n"
                            "logstyle fd\r\n"
                            "VALIDGOODBYE missing.txt\r\n"
                            "INVALIDGOODBYE invalid.txt\r\n");
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg:3: warning: unknown keyword \"SYSNAM1\" (did you mean SYSNAME1?)",
      "rg.cfg:4: warning: MAXATTEMPTS abc is not a number: it reads as 0",
      "rg.cfg:4: warning: MAXATTEMPTS is missing or 0",
      "rg.cfg:6: warning: LOGSTYLE fd is neither BINK nor FD: the word is matched with its case, "
      "so the log is written in the BINK style",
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

// Every keyword of the table, listed as the program stores it: what a line switched
// shows beside the value, a list grows line by line, and a later line that switches
// nothing off leaves what an earlier one switched.
TEST_F(ConfigCheck, EveryKeywordIsListedAsStored) {
  const struct {
    std::string line;
    std::string listed;  // after the line number
  } rows[] = {
      {"SYSOPNAME Jane Sysop", "SYSOPNAME        \"Jane Sysop\"  -- the sysop's name (required)"},
      {"SYSNAME1  The Board ",
       "SYSNAME1         \" The Board \"  -- first line of the system's name"},
      {"SYSNAME2 Two", "SYSNAME2         \"Two\"  -- second line of the system's name"},
      {"port 2", "PORT             2  -- serial port number (0 is the first)"},
      {"DEVICE /dev/null",
       "DEVICE           \"/dev/null\"  -- what the port is: a device path, rfc2217://HOST:PORT, "
       "STDIO or DOOR32"},
      {"DIALPREFIX atdt", "DIALPREFIX       \"ATDT\"  -- modem text before the number"},
      {"LONGDISTANCE ldcall",
       "LONGDISTANCE     \"LDCALL\"  -- long-distance policy (NOLDCALL refuses)"},
      {"MAXATTEMPTS 2.5", "MAXATTEMPTS      2  -- call-back dialling attempts"},
      {"MODEMTIMEOUT 45.5",
       "MODEMTIMEOUT     45.5  -- seconds to wait for the modem after dialling"},
      {"USERTIMEOUT 60", "USERTIMEOUT      60  -- seconds a caller may leave a prompt unanswered"},
      {"MODEMINIT atz|", "MODEMINIT        \"ATZ\\r\"  -- modem initialisation command"},
      {"MODEMRESET noatz", "MODEMRESET       \"NOATZ\"  -- modem reset command (NOATZ sends none)"},
      {"LOGPATH Ring.log",
       "LOGPATH          \"Ring.log\", logging on  -- the activity log; switches logging on"},
      {"LOGSTYLE fd", "LOGSTYLE         \"fd\"  -- log line layout, BINK or FD (case counts)"},
      {"USERDIR users.dat",
       "USERDIR          \"users.dat\", check on  -- verified-number directory; switches the "
       "duplicate check on"},
      {"BADNUMBER bad.txt",
       "BADNUMBER        \"bad.txt\", check on  -- bad-number list; switches the bad-number check "
       "on"},
      {"MODEMSUFFIX ;", "MODEMSUFFIX      \";\"  -- modem text after the number"},
      {"WAITTIME 3", "WAITTIME         3  -- seconds off hook when the line is dropped"},
      {"OFFHOOK ath1|", "OFFHOOK          \"ATH1\\r\"  -- command that takes the modem off hook"},
      {"ONHOOK ath0|", "ONHOOK           \"ATH0\\r\"  -- command that puts the modem on hook"},
      {"AREACODE 555",
       "AREACODE         [\"555\"]  -- a local area code (the first is the system's own)"},
      {"AREACODE 556",
       "AREACODE         [\"555\", \"556\"]  -- a local area code (the first is the system's own)"},
      {"YOURCODELD strip",
       "YOURCODELD       area-code stripping on  -- NOSTRIP keeps the own area code on "
       "long-distance calls"},
      {"YOURCODELD nostrip",
       "YOURCODELD       area-code stripping off  -- NOSTRIP keeps the own area code on "
       "long-distance calls"},
      {"EDITPHONE 1",
       "EDITPHONE        \"1\", editing on, permanent off  -- 1 lets the caller edit the number, 2 "
       "also keeps it"},
      {"EDITPHONE 2",
       "EDITPHONE        \"2\", editing on, permanent on  -- 1 lets the caller edit the number, 2 "
       "also keeps it"},
      {"EDITPHONE 0",
       "EDITPHONE        \"0\", editing on, permanent on  -- 1 lets the caller edit the number, 2 "
       "also keeps it"},
      {"QUICKPHONE homephone",
       "QUICKPHONE       [\"HOMEPHONE\"]  -- a number menu entry, HOMEPHONE or DATAPHONE"},
      {"QUICKPHONE 5551234",
       "QUICKPHONE       [\"HOMEPHONE\", \"5551234\"]  -- a number menu entry, HOMEPHONE or "
       "DATAPHONE"},
      {"VALIDGOODBYE valid.txt",
       "VALIDGOODBYE     \"valid.txt\"  -- file shown after a validation"},
      {"EXITINFOPATH exitinfo.bbs", "EXITINFOPATH     \"exitinfo.bbs\"  -- the caller record file"},
      {"INVALIDGOODBYE invalid.txt",
       "INVALIDGOODBYE   \"invalid.txt\"  -- file shown after a failed validation"},
      {"LDGOODBYE ld.txt",
       "LDGOODBYE        \"ld.txt\"  -- file shown when a long-distance call-back is refused"},
      {"YOURCITYST Springfield",
       "YOURCITYST       \"Springfield\"  -- the system's city, named in the long-distance "
       "question"},
      {"HITANYKEY yes",
       "HITANYKEY        \"YES\"  -- YES makes the caller press a key before the end"},
      {"SLOWMODEM off", "SLOWMODEM        \"OFF\"  -- OFF sends MODEMINIT in one piece"},
      {"DISPLAY direct", "DISPLAY          \"DIRECT\"  -- DIRECT draws the status screen"},
      {"FOREGROUND 15", "FOREGROUND       15  -- colour of the banner and status lines"},
      {"BACKGROUND 1", "BACKGROUND       1  -- background of the banner and status lines"},
      {"WINDOWFOREGROUND 14", "WINDOWFOREGROUND 14  -- colour of the status window"},
      {"WINDOWBACKGROUND 4", "WINDOWBACKGROUND 4  -- background of the status window"},
      {"WINDOWFRAME 2", "WINDOWFRAME      2  -- frame style of the status window"},
      {"SECLEVEL 50", "SECLEVEL         50  -- security level of a validated caller"},
      {"AFLAG X-1",
       "AFLAG            00000101 (bits 7..0)  -- new flag set A of a validated caller"},
      {"BFLAG 1", "BFLAG            00000001 (bits 7..0)  -- new flag set B of a validated caller"},
      {"CFLAG", "CFLAG            00000000 (bits 7..0)  -- new flag set C of a validated caller"},
      {"DFLAG -------X",
       "DFLAG            10000000 (bits 7..0)  -- new flag set D of a validated caller"},
      {"TIMELIMIT 60", "TIMELIMIT        60  -- time limit of a validated caller (with SECLEVEL)"},
      {"LDSTART 2200", "LDSTART          2200  -- start of the long-distance hours (hhmm)"},
      {"LDSTOP 0700", "LDSTOP           700  -- end of the long-distance hours (hhmm)"},
      {"TWITLINE Bye now", "TWITLINE         \"Bye now\"  -- the line a twitted caller gets"},
      {"DOSSHELL Yes", "DOSSHELL         \"YES\"  -- YES lets F2 open a shell"},
      {"VALIDCOMMAND ./update.sh {user}",
       "VALIDCOMMAND     \"./update.sh {user}\"  -- program run for a validated caller, to "
       "update the host"},
      {"VERIFYBY text",
       "VERIFYBY         \"TEXT\"  -- TEXT verifies the number by a code sent as a text message"},
      {"CODEMINUTES 5",
       "CODEMINUTES      5  -- minutes a texted code is good for, and the code prompt waits"},
      {"TEXTCOMMAND send-sms {number}",
       "TEXTCOMMAND      \"send-sms {number}\"  -- program that sends a text message, given it "
       "on standard input"},
      {"TEXTMESSAGE {code} for {bbs}",
       "TEXTMESSAGE      \"{code} for {bbs}\"  -- the text message, with {code} and {bbs}"},
      {"TEXTCOUNTRY 44",
       "TEXTCOUNTRY      44  -- country code put before the number of a text message"},
      {"TEXTLIMIT 2 20",
       "TEXTLIMIT        2 20  -- text messages a day for a number or caller, and in all"},
      {"TEXTLOG sms.dat",
       "TEXTLOG          \"sms.dat\"  -- the file that counts the text messages sent"},
  };
  std::string content;
  for (const auto& row : rows) content += row.line + "\r\n";
  const ToolRun run = Check(content);
  std::istringstream listing(run.out);
  std::string shown;
  int number = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    ASSERT_TRUE(std::getline(listing, shown));
    std::ostringstream start;
    start << std::setw(4) << ++number << "  ";
    EXPECT_EQ(shown, start.str() + row.listed);
  }
  // A keyword the table gains is listed here too.
  for (const Keyword& keyword : Keywords()) {
    SCOPED_TRACE(keyword.name);
    EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), [&keyword](const auto& row) {
      return row.listed.rfind(keyword.name + " ", 0) == 0;
    }));
  }
}

// Values that do something other than the sysop meant: each says what ringstay will do.
TEST_F(ConfigCheck, WrongValuesEachGetTheirWarning) {
  const ToolRun run = Check(SoundLines() +              // lines 1-7
                            "LDGOODBYE valid.txt\r\n"   // 8
                            "DISPLAY direkt\r\n"        // 9
                            "SLOWMODEM NO\r\n"          // 10
                            "HITANYKEY Y\r\n"           // 11
                            "LONGDISTANCE LDCALL \r\n"  // 12
                            "QUICKPHONE HOMPHONE\r\n"   // 13
                            "EDITPHONE 2\r\n"           // 14
                            "EDITPHONE 0\r\n"           // 15
                            "DOSSHELL ja\r\n"           // 16
                            "AFLAG XX?N\r\n"            // 17
                            "BFLAG XXXXNNNN--\r\n"      // 18
                            "LDSTART 9999\r\n"          // 19
                            "LDSTOP 9:00\r\n"           // 20
                            "AREACODE 55A\r\n"          // 21
                            "AREACODE 5551\r\n"         // 22
                            "YOURCODELD STRIP\r\n");    // 23
  EXPECT_EQ(run.status, 1);
  // These texts reach to the line end, so a message that goes on with other words fails too. BFLAG
  // XXXXNNNN-- has 10 characters: 10 - 8 = 2 are ignored and XXNNNN-- counts. LDSTOP 9:00 is read
  // up to the colon, and 9 as hhmm is 00:09.
  const std::string expected[] = {
      "rg.cfg:9: warning: DISPLAY direkt is not DIRECT: the local screen shows plain lines, "
      "without the status screen\n",
      "rg.cfg:10: warning: SLOWMODEM NO is not OFF: the init string is sent one character at a "
      "time\n",
      "rg.cfg:11: warning: HITANYKEY Y is not YES: the caller is not asked to press a key at the "
      "end\n",
      "rg.cfg:12: warning: LONGDISTANCE \"LDCALL \" is neither NOLDCALL nor LDCALL: long-distance "
      "call-backs are allowed, and the status lines do not mark them\n",
      "rg.cfg:13: warning: QUICKPHONE HOMPHONE is neither HOMEPHONE nor DATAPHONE: the number "
      "menu offers the text itself as a phone number\n",
      "rg.cfg:15: warning: EDITPHONE 0 does not switch editing off: an earlier EDITPHONE line "
      "switched it on, and it stays on\n",
      "rg.cfg:16: warning: DOSSHELL ja is not YES: F2 opens no shell\n",
      "rg.cfg:17: warning: AFLAG XX?N holds \"?\", which is not one of X 1 - 0 N: the caller's "
      "flag there is kept, as for N\n",
      "rg.cfg:18: warning: BFLAG XXXXNNNN-- has 10 characters: only the last eight count, the "
      "first 2 are ignored\n",
      "rg.cfg:19: warning: LDSTART 9999 is not a time of day as hhmm (0000 to 2359): ringstay "
      "compares the time, as hhmm, with 9999\n",
      "rg.cfg:20: warning: LDSTOP 9:00 is not a time of day as hhmm (0000 to 2359): ringstay "
      "reads it as 9, that is 00:09\n",
      "rg.cfg:21: warning: AREACODE 55A holds a character that is not a digit: it never "
      "matches, since phone numbers are digits only\n",
      "rg.cfg:22: warning: AREACODE 5551 is not three digits: a number's first three digits "
      "never match it\n",
      "rg.cfg:23: warning: YOURCODELD STRIP is not NOSTRIP: it changes nothing: your own area "
      "code is still cut off long-distance numbers\n",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(CountOf(run.out, ": warning: "), 14) << run.out;
}

// The words and forms each value check accepts, and where it starts to warn.
TEST(ConfigCheckRules, ValueChecksAcceptWhatTheProgramUnderstands) {
  using Check = std::string (*)(const std::string&, const std::string&);
  const Check words = KnownWordWarning;
  const Check flags = [](const std::string& keyword, const std::string& value) {
    std::string all;
    for (const std::string& warning : FlagSpecificationWarnings(keyword, value)) {
      all += warning + "\n";
    }
    return all;
  };
  const Check colours = ColourWarning;
  const Check modem = ModemStringWarning;
  const Check hours = HoursWarning;
  const Check area = [](const std::string&, const std::string& value) {
    return AreaCodeWarning(value);
  };
  const struct {
    Check check;
    std::string keyword;
    std::string value;
    std::string warning;  // a part of it; "" for none
  } cases[] = {
      {words, "DISPLAY", "direct", ""},
      {words, "SLOWMODEM", "off", ""},
      {words, "SLOWMODEM", "On", ""},
      {words, "SLOWMODEM", "OFF ", "SLOWMODEM \"OFF \" is not OFF"},
      {words, "SLOWMODEM", "", "SLOWMODEM \"\" is not OFF"},
      {words, "HITANYKEY", "no", ""},
      {words, "LONGDISTANCE", "noldcall", ""},
      {words, "YOURCODELD", "nostrip", ""},
      {words, "QUICKPHONE", "dataphone", ""},
      {words, "EDITPHONE", "0", ""},
      {words, "EDITPHONE", "2", ""},
      {words, "EDITPHONE", "3", "EDITPHONE 3 is neither 1 nor 2: it changes nothing"},
      {words, "DOSSHELL", "Yes", ""},
      {words, "LOGSTYLE", "BINK", ""},
      {words, "LOGSTYLE", "FD", ""},
      {words, "LOGSTYLE", "bink", "matched with its case"},
      {words, "LOGSTYLE", "OPUS", "LOGSTYLE OPUS is neither BINK nor FD: the log is written"},
      {words, "SYSNAME1", "anything at all", ""},
      {flags, "AFLAG", "xn-01NX1", ""},
      {flags, "DFLAG", "X", ""},
      {flags, "CFLAG", "", "CFLAG is empty: every flag of set C is cleared"},
      {flags, "AFLAG", "X X", "AFLAG X X holds \" \""},
      {flags, "AFLAG", "XNXNXNXNX", "has 9 characters"},
      {flags, "AFLAG", "?XNXNXNXN", "are ignored\n"},  // nothing else: the "?" is ignored
      {flags, "AFLAG", "XXQ-NNNNN1",
       "AFLAG XXQ-NNNNN1 has 10 characters: only the last eight count, the first 2 are "
       "ignored\nAFLAG XXQ-NNNNN1 holds \"Q\" among the eight characters that count, which is "
       "not one of X 1 - 0 N"},
      {colours, "FOREGROUND", "15", ""},
      {colours, "FOREGROUND", "31", ""},
      {colours, "FOREGROUND", "40",
       "FOREGROUND 40 is outside 0..31 (colours 0 to 15, 16 added for blinking): the screen "
       "takes it as 8, colour 8"},
      {colours, "WINDOWFOREGROUND", "-1", "takes it as 31, colour 15, blinking"},
      {colours, "BACKGROUND", "7", ""},
      {colours, "BACKGROUND", "9",
       "BACKGROUND 9 is outside 0..7: only its three low bits count, so the screen takes it "
       "as 1"},
      {colours, "WINDOWBACKGROUND", "8", "takes it as 0"},
      {colours, "WINDOWFRAME", "4", ""},
      {colours, "WINDOWFRAME", "9",
       "WINDOWFRAME 9 is not a frame style (0 to 4): the banner is framed in style 4"},
      {colours, "WINDOWFRAME", "-2", "in style 0, a border of blanks"},
      {colours, "WINDOWFRAME", "x", ""},  // the number check warns about it
      {colours, "MAXATTEMPTS", "99", ""},
      {modem, "MODEMINIT", "ATE0V1|", ""},
      {modem, "MODEMINIT", "ate0v1",
       "MODEMINIT ate0v1 does not end in |: ringstay adds no Enter, so the modem never carries "
       "out ATE0V1"},
      {modem, "OFFHOOK", "ATH1|ATM0", "never carries out ATM0"},
      {modem, "ONHOOK", "ATH0| ", ""},
      {modem, "ONHOOK", "", ""},
      {modem, "MODEMRESET", "noatz", ""},
      {modem, "MODEMRESET", "ATZ", "never carries out ATZ"},
      {modem, "DIALPREFIX", "ATDT", ""},  // the dial command gets its Enter from ringstay
      {hours, "LDSTART", "0000", ""},
      {hours, "LDSTART", "2359", ""},
      {hours, "LDSTART", " 900 ", ""},
      {hours, "LDSTART", "2400", "compares the time, as hhmm, with 2400"},
      {hours, "LDSTOP", "1260", "with 1260"},
      {hours, "LDSTOP", "-100", "with -100"},
      {hours, "LDSTOP", "0930.4", "reads it as 930, that is 09:30"},
      {hours, "LDSTOP", "nine", ""},  // the number check warns about it
      {area, "AREACODE", "555", ""},
      {area, "AREACODE", "55", "AREACODE 55 is not three digits"},
      {area, "AREACODE", "", "AREACODE \"\" is not three digits"},
      {area, "AREACODE", "555 ", "AREACODE \"555 \" holds a character that is not a digit"},
      {area, "AREACODE", "(555)", "holds a character that is not a digit"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.keyword + " \"" + row.value + "\"");
    const std::string warning = row.check(row.keyword, row.value);
    if (row.warning.empty()) {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_NE(warning.find(row.warning), std::string::npos) << warning;
    }
  }
}

TEST_F(ConfigCheck, LinesTheReaderIgnoresAndListsThatOverflow) {
  const ToolRun run =
      Check(SoundLines() +
            " SYSOPNAME Indented\r\n"
            "QUICKPHONE homephone\r\nQUICKPHONE dataphone\r\nQUICKPHONE homephone\r\n"
            "AREACODE 551\r\nAREACODE 552\r\nAREACODE 553\r\nAREACODE 554\r\nAREACODE 555\r\n"
            "AREACODE 556\r\n"
            "EDITPHONE\r\n"
            "PORT 99999\r\n");
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg:8: warning: the line begins with a blank",
      "rg.cfg:11: warning: QUICKPHONE line 3: only the first two count",
      "rg.cfg:17: warning: AREACODE line 6: the list has room for five, ringstay ignores this one",
      "rg.cfg:18: warning: EDITPHONE has no value",
      "rg.cfg:19: warning: PORT 99999 is outside -32768..32767: it is stored as 32767",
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
  // A readable record under a second name, for the EXITINFOPATH line that comes after the failed
  // flag line. A flag line uses the path in force when it is read, so AFLAG looks for gone.bbs and
  // BFLAG for door.bbs.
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

TEST_F(ConfigCheck, AFlagLineAboveLogPathIsAWarning) {
  const ToolRun run = Check(SoundLines() +
                            "LOGPATH first.log\r\n"  // 8
                            "BFLAG X\r\n"            // 9
                            "AFLAG X\r\n"            // 10
                            "LOGPATH ringstay.log\r\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("rg.cfg:9: warning: BFLAG comes before LOGPATH (line 11): ringstay "
                         "logs an end on this line to the log that line names"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(CountOf(run.out, ": warning: "), 1) << run.out;
  // LOGPATH first, as the example has it: nothing to say.
  EXPECT_EQ(Check(SoundLines() + "LOGPATH ringstay.log\r\nAFLAG X\r\n").status, 0);
}

TEST_F(ConfigCheck, MissingFilesAndDevice) {
  // Written out without SoundLines, which would supply VALIDGOODBYE and a working device. No flag
  // line follows the missing nobody.bbs, so the warning is that the file does not exist, not that
  // the run would end.
  machine.WriteFile("rg.cfg",
                    "SYSOPNAME Jane\r\nMAXATTEMPTS 3\r\nMODEMTIMEOUT 45\r\nUSERTIMEOUT 60\r\n"
                    "INVALIDGOODBYE invalid.txt\r\nLONGDISTANCE noldcall\r\n"
                    "EXITINFOPATH nobody.bbs\r\nDEVICE /nonexistent/ttyS9\r\n");
  const ToolRun run = RunTool(machine, {"check"});
  EXPECT_EQ(run.status, 1);
  const std::string expected[] = {
      "rg.cfg:7: warning: EXITINFOPATH \"nobody.bbs\" does not exist",
      "rg.cfg:8: warning: the port cannot be opened: /nonexistent/ttyS9: open: No such file",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  // VALIDGOODBYE and LDGOODBYE are not given: no file is shown, which is no fault.
  EXPECT_EQ(CountOf(run.out, ": warning: "), 2) << run.out;
}

TEST_F(ConfigCheck, EmptyLinesOfTheBadNumberListAreNamed) {
  // Every line end counts, as the program reads the list; nothing after a Ctrl-Z does.
  machine.WriteFile("Bad.txt", "%%% header %%%\r\n4567\r\n\r\n9999\n\n\r\x1a\r\n\r\n");
  const ToolRun run = Check(SoundLines() + "BADNUMBER bad.txt\r\n");
  EXPECT_EQ(run.status, 1) << run.out;
  for (const char* line : {"\nbad.txt:3: an empty line refuses every number\n",
                           "\nbad.txt:5: an empty line refuses every number\n",
                           "\nbad.txt:6: an empty line refuses every number\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  EXPECT_EQ(CountOf(run.out, "an empty line"), 3) << run.out;

  machine.WriteFile("Bad.txt", "%%% header %%%\r\n4567\r\n");
  EXPECT_EQ(Check(SoundLines() + "BADNUMBER bad.txt\r\n").status, 0);
  EXPECT_EQ(Check(SoundLines() + "BADNUMBER missing.txt\r\n").status, 0);  // made by a run
}

// The host's own connection is not opened by the check; what a run on it would refuse
// is told, and a DOOR32.SYS asks no password of a run that verifies by a text message.
TEST_F(ConfigCheck, TheHostsConnectionAndDoor32Sys) {
  const std::string base =
      "SYSOPNAME Jane\r\nMAXATTEMPTS 3\r\nMODEMTIMEOUT 45\r\nUSERTIMEOUT 60\r\n"
      "TEXTCOMMAND true\r\n";
  const std::string ends = ": ringstay ends the run with exit code 1";
  const struct {
    std::string lines;
    std::string door32;  // "" for none written
    std::string found;   // a warning or note it gives; "" for a check without warnings
  } cases[] = {
      {"DEVICE STDIO\r\nVERIFYBY TEXT\r\n", "", ""},
      {"DEVICE stdio\r\n", "",
       "rg.cfg:6: warning: DEVICE STDIO is the BBS's own connection, which cannot be hung up "
       "for a call-back, and VERIFYBY is CALLBACK: ringstay ends the run with exit code 1"},
      {"DEVICE DOOR32\r\nVERIFYBY TEXT\r\nVALIDCOMMAND true\r\nEXITINFOPATH door32.sys\r\n",
       "2\r\n5\r\n0\r\nBBS\r\n1\r\nAnn\r\n",
       "rg.cfg:6: note: DEVICE DOOR32: as \"door32.sys\" now stands (comm type 2), the caller is "
       "on the telnet socket the BBS hands over as descriptor 5"},
      {"DEVICE DOOR32\r\nVERIFYBY TEXT\r\nVALIDCOMMAND true\r\nEXITINFOPATH door32.sys\r\n",
       "1\r\n1\r\n0\r\nBBS\r\n1\r\nAnn\r\n",
       "rg.cfg:6: warning: \"door32.sys\" gives comm type 1 (a serial port), which DEVICE DOOR32 "
       "does not serve" + ends},
      {"DEVICE DOOR32\r\nVERIFYBY TEXT\r\n", "",
       "rg.cfg:6: warning: DEVICE DOOR32 takes the caller's line from DOOR32.SYS, but "
       "EXITINFOPATH is \"exitinfo.bbs\"" + ends},
      {"DEVICE /dev/null\r\nVERIFYBY TEXT\r\nEXITINFOPATH door32.sys\r\n",
       "2\r\n5\r\n0\r\nBBS\r\n1\r\nAnn\r\n",
       "rg.cfg:8: warning: EXITINFOPATH names a DOOR32.SYS, which no BBS reads back, and "
       "VALIDCOMMAND is not given to carry the upgrade" + ends},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.lines);
    machine.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
    if (!row.door32.empty()) machine.WriteFile("door32.sys", row.door32);
    const ToolRun run = Check(base + row.lines);
    const bool warns = row.found.find(": warning: ") != std::string::npos;
    // /dev/null has no modem lines: its own warning is not this test's.
    const int deviceWarnings = row.lines.starts_with("DEVICE /dev/null") ? 1 : 0;
    EXPECT_EQ(CountOf(run.out, ": warning: "), (warns ? 1 : 0) + deviceWarnings) << run.out;
    if (!row.found.empty()) {
      EXPECT_NE(run.out.find(row.found), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.out.find("holds no password"), std::string::npos) << run.out;
  }
}

// What the port is decides whether a remote caller can be served at all: each kind that
// cannot gets its warning, and a port that takes the trial connection gets none.
TEST_F(ConfigCheck, DeviceIsTriedAndItsKindTold) {
  PtyPair pty;
  ASSERT_TRUE(pty.ok());
  machine.WriteFile("line.txt", "");
  std::string closedPort;
  {
    FakePortServer gone(FakePortServer::Kind::kSilent);
    closedPort = gone.url();
  }
  const FakePortServer telnet(FakePortServer::Kind::kTelnetServer);
  const FakePortServer web(FakePortServer::Kind::kHttpServer);
  const std::string noCarrier =
      ": it has no modem-control lines, so a remote caller's run ends at once with exit code 9";
  const struct {
    std::string deviceLine;
    std::string warning;  // "" for none
  } cases[] = {
      {"DEVICE " + port.url() + "\r\n", ""},
      {"", "rg.cfg: warning: DEVICE is not given: ringstay uses /dev/ttyS3 for PORT 3"},
      {"DEVICE \r\n", "rg.cfg:8: warning: DEVICE is empty: ringstay uses /dev/ttyS3 for PORT 3"},
      {"DEVICE " + closedPort + "\r\n",
       "rg.cfg:8: warning: the port cannot be opened: " + closedPort +
           ": Connection refused (ringstay ends with exit code 6)"},
      // Any listener takes a connection: only a port server takes the COM-PORT option up.
      {"DEVICE " + web.url() + "\r\n",
       "rg.cfg:8: warning: DEVICE \"" + web.url() +
           "\" takes a connection but is no RFC 2217 "
           "port server (it sent data that is not Telnet and closed the connection without an "
           "answer to the COM-PORT option): ringstay would find no modem there"},
      {"DEVICE " + telnet.url() + "\r\n", "rg.cfg:8: warning: DEVICE \"" + telnet.url() +
                                              "\" takes a connection but is no RFC "
                                              "2217 port server (it refused the COM-PORT option"},
      {"DEVICE rfc2217://host:\r\n",
       "rg.cfg:8: warning: DEVICE \"rfc2217://host:\" is not rfc2217://HOST:PORT"},
      {"DEVICE /dev/null\r\n", "rg.cfg:8: warning: DEVICE /dev/null is not a terminal" + noCarrier},
      {"DEVICE line.txt\r\n", "rg.cfg:8: warning: DEVICE line.txt is not a terminal" + noCarrier},
      {"DEVICE " + pty.path + "\r\n",
       "rg.cfg:8: warning: DEVICE " + pty.path + " is a pseudo-terminal" + noCarrier},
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
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.out.find(row.warning), std::string::npos) << run.out;
    }
  }
}

// An IPv6 address has to stand in brackets, which keep its colons apart from the one before the
// port: [::1]:7000 passes, ::1:7000 does not. The port may be a service name such as telnet or a
// number from 1 to 65535.
TEST(ConfigCheckRules, NetworkPortForms) {
  const struct {
    std::string hostAndPort;
    bool valid;
  } cases[] = {
      {"modem.local:7000", true},
      {"[::1]:7000", true},
      {"modem.local:telnet", true},
      {"10.0.0.5:1", true},
      {"host:65535", true},
      {"[::1]7000", false},
      {"host:", false},
      {"", false},
      {"modem.local", false},
      {":7000", false},
      {"host:70000", false},
      {"host:0", false},
      {"::1:7000", false},
      {"[]:7000", false},
      {"a b:7000", false},
      {"host:-1", false},
      {"host:7000/x", false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.hostAndPort);
    EXPECT_EQ(ValidHostAndPort(row.hostAndPort), row.valid);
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
       "rg.cfg:8: note: EXITINFOPATH \"node.bbs\" holds a RemoteAccess 2.x record, 2363 bytes", ""},
      {"COM1:\r\n2400\r\n" + std::string(12, '\n') + "20\r\n",
       "rg.cfg:8: note: EXITINFOPATH \"node.bbs\" holds a DOOR.SYS record, 15 lines",
       "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\": DOOR.SYS holds no password for this caller: "
       "ringstay would refuse to validate (exit code 1, nothing dialled); line 14 of DOOR.SYS is "
       "empty"},
      {"COM1:\r\n2400\r\n",
       "rg.cfg:8: note: EXITINFOPATH \"node.bbs\" holds a DOOR.SYS record, 2 lines",
       "rg.cfg:8: warning: EXITINFOPATH \"node.bbs\": DOOR.SYS line 15, the security level, is "
       "not a number"},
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
      {"VALIDCOMMAND ./update.sh {user} {security}",
       "rg.cfg:8: note: VALIDCOMMAND runs " + machine.Path("./update.sh"), false},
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

TEST_F(ConfigCheck, VerifyByTextItsKeywordsItsCommandAndTheLongDistanceKeywordsUnused) {
  machine.WriteFile("send.sh", "#!/bin/sh\n");
  ASSERT_EQ(::chmod(machine.Path("send.sh").c_str(), 0755), 0);
  // A record with no password serves a texted code; no call-back setting is missed.
  CallerSpec noPassword;
  noPassword.password = "";
  machine.WriteFile("exitinfo.bbs", ExitInfoBytes(noPassword));
  std::filesystem::create_directory(machine.Path("data"));
  const std::string sound =
      "SYSOPNAME Jane Sysop\r\nDEVICE " + port.url() +
      "\r\nUSERTIMEOUT 120\r\nVALIDGOODBYE valid.txt\r\nINVALIDGOODBYE invalid.txt\r\n"
      "VERIFYBY TEXT\r\nTEXTCOMMAND ./send.sh {number}\r\nUSERDIR data/users.dat\r\n";
  ToolRun run = Check(sound);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("note: TEXTCOMMAND runs " + machine.Path("./send.sh")), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("note: the text messages are counted in \"data/texts.dat\""),
            std::string::npos)
      << run.out;

  const struct {
    std::string lines;
    std::string warning;
  } cases[] = {
      {"LONGDISTANCE NOLDCALL", "rg.cfg:9: warning: LONGDISTANCE is not used with VERIFYBY TEXT"},
      {"LDSTART 2200", "LDSTART is not used with VERIFYBY TEXT"},
      {"LDSTOP 0700", "LDSTOP is not used with VERIFYBY TEXT"},
      {"YOURCITYST Springfield", "YOURCITYST is not used with VERIFYBY TEXT"},
      {"LDGOODBYE gone.txt", "LDGOODBYE is not used with VERIFYBY TEXT"},
      {"TEXTCOMMAND no-such-sender {number}",
       "TEXTCOMMAND program \"no-such-sender\" is not found on PATH: no code could be sent (exit "
       "code 2, \"NO MESSAGE\")"},
      {"TEXTCOMMAND", "VERIFYBY TEXT without a TEXTCOMMAND: every run ends with exit code 1"},
      {"CODEMINUTES 0",
       "CODEMINUTES 0 is outside 1..1440: ringstay keeps a code good for 1 minutes"},
      {"CODEMINUTES 2000", "CODEMINUTES 2000 is outside 1..1440"},
      {"TEXTCOUNTRY 1000", "TEXTCOUNTRY 1000 is no country calling code (1..999)"},
      {"TEXTLIMIT 0 50", "TEXTLIMIT 0 50: no text message is ever sent to a number"},
      {"TEXTLIMIT 3", "TEXTLIMIT 3 has one number"},
      {"TEXTLIMIT 3 none", "TEXTLIMIT 3 none: the limit in all is not a number"},
      {"TEXTLIMIT 3 0", "TEXTLIMIT 3 0: no text message is ever sent"},
      {"TEXTMESSAGE Your code", "TEXTMESSAGE Your code holds no {code}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    run = Check(sound + c.lines + "\r\n");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.warning), std::string::npos) << run.out;
  }

  // TEXTLOG must be writable, or made in its folder.
  run = Check(sound + "TEXTLOG nofolder/sms.dat\r\n");
  EXPECT_NE(run.out.find("TEXTLOG \"nofolder/sms.dat\": it does not exist and cannot be made in"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("every run verified by text ends with exit code 1 before a code is sent"),
            std::string::npos)
      << run.out;

  // With a call-back, the password matters again and the text keywords are noted unused.
  run = Check(SoundLines() + "TEXTLIMIT 2 10\r\n");
  EXPECT_NE(run.out.find("rg.cfg:8: note: TEXTLIMIT is used only with VERIFYBY TEXT"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("ringstay would refuse to validate"), std::string::npos) << run.out;
}

TEST_F(ConfigCheck, UnreadableFileAndUsage) {
  ToolRun run = RunTool(machine, {"check", machine.Path("none.cfg")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("none.cfg: open: No such file or directory"), std::string::npos)
      << run.err;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"check", "a.cfg", "b.cfg"}, {"check", "--verbose"}}) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ExpectUsageError(RunTool(machine, arguments), "check");
  }
}

// A value counts as a number when a digit follows the optional blanks, sign and point at its
// start: " 3", +1.5 and .5 pass, while "-" and "." have no digit. A tab is not taken as a blank,
// so it spoils the 5 behind it.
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

// A number is outside the 16 bits exactly when the program holds it at their end, after
// rounding; seconds are never outside.
TEST(ConfigCheckRules, NumbersOutsideSixteenBits) {
  const struct {
    std::string keyword;
    std::string value;
    std::string warning;  // "" for none
  } cases[] = {
      {"PORT", "32767", ""},
      {"PORT", "-32768", ""},
      {"PORT", "32767.4", ""},
      {"PORT", "-32768.5", ""},  // half to even: -32768
      {"PORT", "32767.5", "PORT 32767.5 is outside -32768..32767: it is stored as 32767"},
      {"PORT", "-32768.51", "PORT -32768.51 is outside -32768..32767: it is stored as -32768"},
      {"PORT", "32768", "PORT 32768 is outside -32768..32767: it is stored as 32767"},
      {"PORT", " 99999999999999999999x", "is outside -32768..32767: it is stored as 32767"},
      {"PORT", "\t5", "PORT \"\\t5\" is not a number: it reads as 0"},
      {"PORT", "- 5", "PORT - 5 is not a number: it reads as 0"},
      {"MODEMTIMEOUT", "99999999", ""},
      {"MODEMTIMEOUT", "x", "MODEMTIMEOUT x is not a number: it reads as 0"},
      {"SYSOPNAME", "x", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.keyword + " \"" + row.value + "\"");
    const std::string warning = NumberWarning(*FindKeyword(row.keyword), row.value);
    if (row.warning.empty()) {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_NE(warning.find(row.warning), std::string::npos) << warning;
    }
  }
}

// Returns an empty string when no keyword is close enough to suggest. EXITINFO is four letters
// short of EXITINFOPATH and still finds it, so a cut-off keyword counts as close, while the single
// letter X finds nothing.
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
