// After the call-back: the password with three chances, the goodbye files, the closing
// texts, the last log entry, the directory record and the exit code.
#include <gtest/gtest.h>

#include "fixtures/callback_fixture.h"
#include "fixtures/setting_line.h"
#include "phone/number_files.h"
#include "record/password.h"

namespace ringstay {
namespace {

// Runs the call-back and the conclusion in one go against a scripted modem, then checks the exit
// code, the log, both screens and the files on disk. The base set-up switches logging on and
// queues one answered dial, so a test has only to queue what the caller types at each password
// prompt before it calls RunToEnd. The log's first character follows the outcome: plus for
// validated, blank for refused or not connected, exclamation mark for an abort. Saved files are
// read back from disk, so a change held only in memory would not pass.
class CallBackOutcome : public CallBackTest {
 protected:
  CallBackOutcome() {
    Logging();
    // One attempt matches the single dial answer scripted on the next line.
    p.settings.MAXATTEMPTS = 1;
    // This has to stay the last reaction queued here, because NoConnectionEndsWithCodeTwo removes
    // it with pop_back().
    OnDial("\r\nCONNECT 2400\r\n", true);
  }
  std::string Log() const { return m.ReadFile("rg.log"); }
};

TEST_F(CallBackOutcome, RightPasswordOnTheSecondTryValidates) {
  OnPasswordPrompt("wrong\r");
  OnPasswordPrompt("SeCrEt\r");
  EXPECT_EQ(RunToEnd(), 0);
  EXPECT_TRUE(session.password().validated);
  EXPECT_EQ(session.password().tries, 2);
  const std::string sent = CallerSaw();
  EXPECT_EQ(Count(sent, kPasswordPrompt), 2);
  EXPECT_NE(sent.find("\r\n\r\n\r\nRingstay - Automatic Validation System\r\n\r\n"
                      "The Test Board\r\nSpringfield Node 1\r\n\r\n"
                      "Hello John Smith...\r\n"
                      "You will have 3 chances ONLY!  Be careful with keystrokes.\r\n"
                      "\r\nPlease enter your password carefully: "),
            std::string::npos);
  // The goodbye file, the system names, then the banner line to the caller only.
  EXPECT_NE(sent.find("\r\nWelcome aboard.\r\nThe Test Board\r\nSpringfield Node 1\r\n\r\n"
                      "The Test Board - running Ringstay\r\n\r\n"),
            std::string::npos);
  const std::string shown = OperatorSaw();
  EXPECT_NE(shown.find("Connection on 03-05-2026 at 14:0"), std::string::npos);
  EXPECT_NE(shown.find("\r\nValidation Successful - Displaying File..."), std::string::npos);
  EXPECT_EQ(shown.find("running Ringstay"), std::string::npos);
  const std::string thanks = "\r\nThanks for using Ringstay.\r\n\r\n";
  ASSERT_GE(shown.size(), thanks.size());
  EXPECT_EQ(shown.substr(shown.size() - thanks.size()), thanks);  // the last thing shown
  EXPECT_NE(Log().find("+ 05 Mar 14:"), std::string::npos);
  EXPECT_NE(Log().find(" RGST User Validated - John Smith at 5551234\r\n"), std::string::npos);
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(CallBackOutcome, ThreeMissesAreNotValidated) {
  for (int i = 0; i < 3; ++i) OnPasswordPrompt("guess\r");
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_FALSE(session.password().validated);
  EXPECT_EQ(Count(CallerSaw(), kPasswordPrompt), 3);
  EXPECT_NE(OperatorSaw().find("\r\nValidation Unsuccessful - Displaying File...\r\n"),
            std::string::npos);
  EXPECT_NE(CallerSaw().find("\r\nThat was not your password.\r\nThe Test Board\r\n"),
            std::string::npos);
  EXPECT_EQ(CallerSaw().find("Welcome aboard."), std::string::npos);
  EXPECT_NE(Log().find("  05 Mar 14:"), std::string::npos);  // the blank mark
  EXPECT_NE(Log().find(" RGST User NOT Validated - John Smith at 5551234\r\n"), std::string::npos);
}

// What the caller types against the password as the record keeps it: the plain text of
// a RemoteAccess 1.x record, the CRC of a 2.x one.
TEST(CallBackPassword, ComparisonIsExactAfterCapitals) {
  struct Case {
    RecordLayout layout;
    const char* password;
    const char* typed;  // typed at each of the three prompts
    bool validated;
  };
  constexpr RecordLayout kRa1 = RecordLayout::kRemoteAccess1;
  constexpr RecordLayout kRa2 = RecordLayout::kRemoteAccess2;
  // The last key of the line is given up whether or not it is Enter. With "abcdefghijklmnoz" the
  // line is full at 16 keys, the z goes, and the 15 letters left match the stored password; with
  // Enter as the 16th key the result is the same.
  const Case cases[] = {
      {kRa1, "Secret", "secret\r", true},
      {kRa1, "SECRET", "sEcReT\r", true},
      {kRa1, "SECRET", "secret \r", false},  // nothing is trimmed
      {kRa1, "SECRET", "secre\r", false},
      {kRa1, "ABCDEFGHIJKLMNO", "abcdefghijklmnoz", true},  // 16 keys: the 16th is lost
      {kRa1, "ABCDEFGHIJKLMNO", "abcdefghijklmno\r", true},
      // No password: a bare Enter (or anything) never validates.
      {kRa1, "", "\r", false},
      {kRa2, "", "\r", false},
      {kRa2, "Secret1", "secret1\r", true},
      {kRa2, "SECRET1", "secret\r", false},
      {kRa2, "SECRET1", "secret12\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CallBackRig run;
    run.p.settings.MAXATTEMPTS = 1;
    run.p.record.layout = c.layout;
    // The password goes only into the field that the row's layout uses, and the other one stays
    // empty or zero. A comparison against the wrong field would then fail the rows that should
    // validate.
    run.p.record.fields.password = c.layout == kRa1 ? c.password : "";
    run.p.record.fields.passwordCrc = c.layout == kRa2 ? PasswordCrc(c.password) : 0;
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    // Three replies are queued for every row, but a right password uses up only the first; the
    // prompt count below, 1 or 3, shows that the asking stops at once.
    for (int i = 0; i < 3; ++i) run.OnPasswordPrompt(c.typed);
    EXPECT_EQ(run.RunToEnd(), c.validated ? 0 : 2);
    EXPECT_EQ(CallBackRig::Count(run.CallerSaw(), kPasswordPrompt), c.validated ? 1 : 3);
  }
}

TEST_F(CallBackOutcome, PasswordEchoIsMaskedOnBothScreens) {
  OnPasswordPrompt("secret\r");
  EXPECT_EQ(RunToEnd(), 0);
  const std::string echo = std::string(kPasswordPrompt) + "*******";  // Enter included
  EXPECT_NE(CallerSaw().find(echo), std::string::npos);
  EXPECT_NE(OperatorSaw().find(echo), std::string::npos);
  // Finding the stars does not prove that the letters stayed hidden, so the plain word is searched
  // for on both sides as well.
  EXPECT_EQ(CallerSaw().find("secret"), std::string::npos);
  EXPECT_EQ(OperatorSaw().find("secret"), std::string::npos);
  // What follows the password is shown in clear.
  EXPECT_NE(OperatorSaw().find("Validation Successful"), std::string::npos);
}

// Only a validated caller's record is upgraded and written back.
TEST(CallBackUpgrade, FollowsTheOutcome) {
  struct Case {
    const char* typed;
    int code;
    int16_t securityLevel;
    int16_t timeLimit;
  };
  // The 10 and 30 in the second row are what the record already holds before the run, so that row
  // expects an untouched file.
  const Case cases[] = {{"secret\r", 0, 50, 60}, {"guess\r", 2, 10, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CallBackRig run;
    run.p.settings.MAXATTEMPTS = 1;
    run.p.settings.SECLEVEL = 50;
    // SECLEVEL takes effect only with this flag set; the row "no key, nothing to upgrade" further
    // down has the level but not the flag, and nothing is saved there.
    run.p.settings.secLevelGiven = true;
    run.p.settings.TIMELIMIT = 60;
    // The file on disk starts from the same caller as the record in memory, so any difference
    // afterwards comes from the run.
    run.m.WriteFile("exitinfo.bbs", ExitInfoBytes(run.caller));
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    for (int i = 0; i < 3; ++i) run.OnPasswordPrompt(c.typed);

    EXPECT_EQ(run.RunToEnd(), c.code);
    const CallerRecord saved = RecordOf(run.m.ReadFile("exitinfo.bbs"));
    EXPECT_EQ(saved.securityLevel(), c.securityLevel);
    EXPECT_EQ(saved.timeLimit(), c.timeLimit);
    const std::string shown = run.OperatorSaw();
    const size_t updating = shown.find("Updating EXITINFO.BBS...");
    EXPECT_EQ(updating != std::string::npos, c.code == 0);
    if (updating != std::string::npos) {
      // The order of the messages stands for the order of the steps: the result first, then the
      // upgrade, then the thanks.
      EXPECT_LT(shown.find("Validation Successful"), updating);
      EXPECT_LT(updating, shown.find("Thanks for using Ringstay."));
    }
  }
}

TEST_F(CallBackOutcome, MissingValidGoodbyeAbortsBeforeTheUpgrade) {
  const std::string original = ExitInfoBytes(caller);
  m.WriteFile("exitinfo.bbs", original);
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  p.settings.VALIDGOODBYE = "nothere.txt";
  m.WriteFile("users.dir", "");
  p.settings.USERDIR = "users.dir";
  p.settings.userDirOn = true;
  ASSERT_TRUE(p.number.directoryFile.Open(m.files, m.Path("users.dir")).ok());
  OnPasswordPrompt("secret\r");

  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_NE(OperatorSaw().find("\r\nCould not open nothere.txt - aborting run.\r\n"),
            std::string::npos);
  EXPECT_NE(CallerSaw().find("\a"), std::string::npos);
  EXPECT_NE(CallerSaw().find("Ringstay is aborting... Please notify the Sysop."),
            std::string::npos);
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), original);
  EXPECT_EQ(m.ReadFile("users.dir"), "");
  const std::string log = Log();
  EXPECT_NE(log.find("! 05 Mar 14:"), std::string::npos);
  EXPECT_NE(log.find(" RGST ABORTED - John Smith at 5551234\r\n"), std::string::npos);
  EXPECT_NE(log.find(" RGST ERROR: nothere.txt - " + m.Path("nothere.txt") +
                     ": open: No such file or directory\r\n"),
            std::string::npos);
  EXPECT_EQ(log.find("User Validated"), std::string::npos);
}

TEST(CallBackHitAnyKey, WaitsForOneKeyFromEitherSide) {
  struct Case {
    const char* hitAnyKey;
    const char* callerKey;
    uint16_t localKey;
    int code;
  };
  const Case cases[] = {
      {"YES", "x", 0, 0}, {"YES", "", 'k', 0},
      {"YES", "", 0, 0},  // nobody presses a key: the validation is committed already
      {"NO", "", 0, 0},   // no prompt, no wait
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hitAnyKey) + "/" + c.callerKey);
    CallBackRig run;
    run.p.settings.MAXATTEMPTS = 1;
    ApplySettingLine(run.p.settings, std::string("HITANYKEY ") + c.hitAnyKey);
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    run.OnPasswordPrompt("secret\r");
    FakeFossil::Reaction key{"Hit Any Key...", c.callerKey, {}, false, false};
    if (c.localKey != 0) key.keys.push_back(c.localKey);
    run.m.fossil.script.push_back(key);

    EXPECT_EQ(run.RunToEnd(), c.code);
    const bool prompted = std::string(c.hitAnyKey) == "YES";
    const std::string sent = run.CallerSaw();
    const size_t prompt = sent.find("Hit Any Key...");
    EXPECT_EQ(prompt != std::string::npos, prompted);
    if (prompted && (*c.callerKey != '\0' || c.localKey != 0)) {
      // The key is echoed, then nothing more goes to the caller.
      const std::string echo(1, c.localKey != 0 ? static_cast<char>(c.localKey) : c.callerKey[0]);
      EXPECT_EQ(sent.substr(prompt), "Hit Any Key..." + echo);
    }
  }
}

TEST_F(CallBackOutcome, NoConnectionEndsWithCodeTwo) {
  m.fossil.script.pop_back();  // nobody answers the dial
  p.settings.MODEMTIMEOUT = 5;
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_FALSE(p.callBack.connected);
  // The dial command is 13 characters long (4 for the prefix, 7 digits, CR and LF), so the cut
  // below starts right behind it.
  const std::string sent = CallerSaw();
  EXPECT_EQ(sent.find(kPasswordPrompt), std::string::npos);
  EXPECT_EQ(sent.find("The Test Board"), std::string::npos);
  // After the dial only the line release goes out.
  EXPECT_EQ(sent.substr(sent.find(kDialCommand) + 13), "ATH1\rATH0\r");
  EXPECT_EQ(OperatorSaw().find("Validation"), std::string::npos);
  EXPECT_NE(Log().find("  05 Mar 14:"), std::string::npos);
  EXPECT_NE(Log().find(" RGST NO CONNECT - John Smith at 5551234\r\n"), std::string::npos);
}

// With no attempts allowed the queued answer is never used, and the run ends just like an
// unanswered one.
TEST_F(CallBackOutcome, NoAttemptsAtAllIsNoConnection) {
  p.settings.MAXATTEMPTS = 0;
  EXPECT_EQ(RunToEnd(), 2);
  EXPECT_EQ(CallerSaw().find("ATDT"), std::string::npos);
  EXPECT_NE(Log().find(" RGST NO CONNECT - John Smith at 5551234\r\n"), std::string::npos);
}

class CallBackDirectory : public CallBackOutcome {
 protected:
  CallBackDirectory() {
    m.WriteFile("users.dir", "");
    p.settings.USERDIR = "users.dir";
    p.settings.userDirOn = true;
  }
  void OpenDirectory() {
    ASSERT_TRUE(p.number.directoryFile.Open(m.files, m.Path("users.dir")).ok());
    PrepareDirectoryEntry(p.io, p.number);
  }
};

TEST_F(CallBackDirectory, ValidatedCallerIsRecorded) {
  OpenDirectory();
  OnPasswordPrompt("secret\r");
  EXPECT_EQ(RunToEnd(), 0);
  const std::string directory = m.ReadFile("users.dir");
  // One entry takes 60 bytes, so this size means exactly one record. It begins with the number,
  // padded with spaces to 12 characters: 7 digits and 5 spaces.
  ASSERT_EQ(directory.size(), 60u);
  EXPECT_EQ(directory.substr(0, 12), "5551234     ");
  EXPECT_FALSE(p.number.directoryFile.isOpen());
}

// A local caller can be validated and logged as such, but no number was called back, so the
// directory stays empty.
TEST_F(CallBackDirectory, LocalModeDialsNothingAndRecordsNothing) {
  Local();
  // This also removes the scripted go-ahead, which has to come from the keyboard in local mode.
  m.fossil.script.clear();
  OpenDirectory();
  m.keys.Type("\rsecret\r");  // the go-ahead and the password, at the console
  EXPECT_EQ(RunToEnd(), 0);
  const std::string shown = OperatorSaw();
  EXPECT_NE(shown.find("Initializing Modem using  0 baud.\r\n* LOCAL *\r\n"), std::string::npos);
  const std::string sent = CallerSaw();
  EXPECT_EQ(sent.find("ATDT"), std::string::npos);
  EXPECT_NE(sent.find("ATZ\rATE0\rATH1\r"), std::string::npos);  // OFFHOOK after the init
  EXPECT_NE(sent.find(kPasswordPrompt), std::string::npos);
  EXPECT_EQ(m.ReadFile("users.dir"), "");
  EXPECT_FALSE(p.number.directoryFile.isOpen());
  EXPECT_NE(Log().find(" RGST User Validated - John Smith at 5551234\r\n"), std::string::npos);
}

// Once the validation is committed, a caller who stops answering or goes away before
// the run ends (at "Hit Any Key...", or while the system names are sent) is still
// validated: the directory and the caller record say so already.
TEST(CallBackHitAnyKey, AnEndAfterTheSavedUpgradeCompletesTheValidation) {
  struct Case {
    const char* what;
    const char* dropCarrierAt;  // empty: the caller stays on line and types nothing
    bool secLevelGiven;
    int code;
  };
  const Case cases[] = {
      {"no key within USERTIMEOUT", "", true, 0},
      {"the caller hangs up at the prompt", "Hit Any Key...", true, 0},
      {"the caller hangs up during the system names", "The Test Board\r\n", true, 0},
      // Nothing to upgrade: the number alone is the validation.
      {"no key, nothing to upgrade", "", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallBackRig run;
    run.Logging();
    run.p.settings.MAXATTEMPTS = 1;
    run.p.settings.HITANYKEY = HitAnyKey::kYes;
    run.p.settings.secLevelGiven = c.secLevelGiven;
    run.p.settings.SECLEVEL = 50;
    run.p.settings.USERDIR = "users.dir";
    run.p.settings.userDirOn = true;
    run.m.WriteFile("users.dir", "");
    run.m.WriteFile("exitinfo.bbs", ExitInfoBytes(run.caller));
    ASSERT_TRUE(run.p.number.directoryFile.Open(run.m.files, run.m.Path("users.dir")).ok());
    PrepareDirectoryEntry(run.p.io, run.p.number);
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    run.OnPasswordPrompt("secret\r");
    if (*c.dropCarrierAt != '\0') {
      run.m.fossil.script.push_back(FakeFossil::Reaction{c.dropCarrierAt, "", {}, true, false});
    }

    EXPECT_EQ(run.RunToEnd(), c.code);
    const std::string log = run.m.ReadFile("rg.log");
    const std::string directory = run.m.ReadFile("users.dir");
    if (c.code == 0) {
      EXPECT_NE(log.find(" RGST User Validated - John Smith at 5551234\r\n"), std::string::npos)
          << log;
      EXPECT_EQ(log.find("Inactivity"), std::string::npos);
      EXPECT_EQ(log.find("Lost Carrier"), std::string::npos);
      ASSERT_EQ(directory.size(), 60u);
      EXPECT_EQ(directory.substr(0, 12), "5551234     ");
      EXPECT_EQ(RecordOf(run.m.ReadFile("exitinfo.bbs")).securityLevel(),
                c.secLevelGiven ? 50 : 10);
    } else {
      EXPECT_NE(log.find(" RGST Inactivity - John Smith at 5551234\r\n"), std::string::npos);
      EXPECT_EQ(directory, "");
    }
  }
}

}  // namespace
}  // namespace ringstay
