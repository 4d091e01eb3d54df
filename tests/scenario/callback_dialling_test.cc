// The call-back as the sysop and the modem see it: the announcement, the hang-up, the
// dialling loop with its attempt numbers, busy lines, dead lines and a voice answer.
#include <gtest/gtest.h>

#include "fixtures/callback_fixture.h"

namespace ringstay {
namespace {

using CallBackDialling = CallBackTest;

std::string AttemptLine(int n) {
  return "Calling John Smith at 5551234 : Attempt # " + std::to_string(n) + " ";
}

TEST_F(CallBackDialling, AnnouncesHangsUpAndInitialisesBeforeDialling) {
  m.fossil.script.clear();
  m.fossil.When("Press <ENTER>.", "anything at all\r");  // the answer is not looked at
  p.settings.MAXATTEMPTS = 1;
  OnDial("\r\nCONNECT 2400\r\n", true);

  ASSERT_TRUE(RunDialling());
  EXPECT_TRUE(p.callBack.connected);
  const std::string sent = CallerSaw();
  EXPECT_NE(sent.find("\r\nPrepare for an incoming call to your system.  If your modem\r\n"
                      "will not auto-answer then when you see the word RING on your screen\r\n"
                      "type ATA and hit your <ENTER> key....\r\n\r\n"
                      "When you are ready to start, Press <ENTER>."),
            std::string::npos);
  const size_t click = sent.find("\r\n\r\nClick!");
  ASSERT_NE(click, std::string::npos);
  // After the click: the line released, then reset, init and the dial.
  EXPECT_EQ(sent.substr(click + 10), "ATH1\rATH0\rATZ\rATE0\rATDT5551234\r\n");
  EXPECT_NE(OperatorSaw().find("\r\nProceeding Normally."), std::string::npos);
  EXPECT_NE(OperatorSaw().find("Initializing Modem using  2400 baud.\r\n" + AttemptLine(1)),
            std::string::npos);
  EXPECT_EQ(m.fossil.lineParameters, std::vector<uint8_t>{0xA3});
}

TEST_F(CallBackDialling, NoAttemptsAllowedDialsNothing) {
  p.settings.MAXATTEMPTS = 0;
  ASSERT_TRUE(RunDialling());
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_EQ(CallerSaw().find("ATDT"), std::string::npos);
  EXPECT_EQ(OperatorSaw().find("Calling "), std::string::npos);
}

TEST_F(CallBackDialling, BusyLineUsesEveryAttemptAtOnce) {
  for (int i = 0; i < 3; ++i) OnDial("\r\nBUSY\r\n");
  ASSERT_TRUE(RunDialling());
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_EQ(Count(CallerSaw(), kDialCommand), 3);
  const std::string shown = OperatorSaw();
  const size_t first = shown.find(AttemptLine(1) + "\r\nBUSY\r\n");
  const size_t second = shown.find(AttemptLine(2) + "\r\nBUSY\r\n");
  const size_t third = shown.find(AttemptLine(3) + "\r\nBUSY\r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // A busy answer ends the attempt long before MODEMTIMEOUT: from each dial to the
  // release of the line that follows it only the reply's characters take time.
  size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t dialEnd = timed.FindSent(kDialCommand, from);
    const size_t release = timed.Find(kDtrDown, dialEnd);
    ASSERT_LT(release, timed.stamps.size());
    EXPECT_LT(timed.stamps[release].tick - timed.stamps[dialEnd].tick, 18u);
    from = release;
  }
}

// With DISPLAY "DIRECT" the text window is cleared before every attempt but the first,
// so when the dialling ends it holds the last attempt only.
TEST(CallBackWindow, TextWindowIsClearedBeforeEachLaterAttempt) {
  struct Case {
    int16_t maxAttempts;
    bool initialisingStillShown;
  };
  const Case cases[] = {{1, true}, {2, false}, {3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxAttempts);
    CallBackRig run;
    run.Direct();
    run.p.settings.MAXATTEMPTS = c.maxAttempts;
    for (int i = 0; i < c.maxAttempts; ++i) run.OnDial("\r\nBUSY\r\n");
    ASSERT_TRUE(run.RunDialling());
    const std::string window = run.m.screen.PageText(0);
    EXPECT_NE(
        window.find("Calling John Smith at 5551234 : Attempt # " + std::to_string(c.maxAttempts)),
        std::string::npos);
    EXPECT_EQ(CallBackRig::Count(window, "Calling John Smith"), 1);
    EXPECT_EQ(window.find("Initializing Modem using") != std::string::npos,
              c.initialisingStillShown);
  }
}

TEST_F(CallBackDialling, NoDialToneRepeatsTheAttemptNumber) {
  Direct();
  p.settings.MAXATTEMPTS = 2;
  p.settings.MODEMTIMEOUT = 5;
  OnDial("\r\nNO DIAL TONE\r\n");
  OnDial("\r\nBUSY\r\n");
  OnDial("\r\nBUSY\r\n");
  ASSERT_TRUE(RunDialling());
  EXPECT_EQ(Count(CallerSaw(), kDialCommand), 3);
  const std::string shown = OperatorSaw();
  const size_t repeated = shown.find(AttemptLine(1) + "\r\nNO DIAL TONE\r\n" + AttemptLine(1));
  ASSERT_NE(repeated, std::string::npos);
  EXPECT_NE(shown.find(AttemptLine(2), repeated), std::string::npos);
  EXPECT_EQ(shown.find(AttemptLine(3)), std::string::npos);
  // The uncounted attempt still waited for the carrier until MODEMTIMEOUT.
  const size_t dialEnd = timed.FindSent(kDialCommand);
  const size_t release = timed.Find(kDtrDown, dialEnd);
  ASSERT_LT(release, timed.stamps.size());
  EXPECT_GE(timed.stamps[release].tick - timed.stamps[dialEnd].tick, 5 / kSecondsPerTick);
}

TEST_F(CallBackDialling, NoDialToneBeforeTheRepeatDoesNotClearTheWindow) {
  Direct();
  p.settings.MAXATTEMPTS = 1;
  p.settings.MODEMTIMEOUT = 1;
  OnDial("\r\nNO DIAL TONE\r\n");
  OnDial("\r\nBUSY\r\n");
  ASSERT_TRUE(RunDialling());
  const std::string window = m.screen.PageText(0);
  EXPECT_EQ(Count(window, "Calling John Smith at 5551234 : Attempt # 1"), 2);
  EXPECT_NE(window.find("Initializing Modem using"), std::string::npos);
}

TEST_F(CallBackDialling, DeadLineStopsAfterTwiceMaxAttemptsDials) {
  p.settings.MODEMTIMEOUT = 1;
  for (int i = 0; i < 10; ++i) OnDial("\r\nNO DIAL TONE\r\n");
  ASSERT_TRUE(RunDialling());
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_EQ(Count(CallerSaw(), kDialCommand), 6);
  EXPECT_EQ(Count(OperatorSaw(), AttemptLine(1)), 6);
  EXPECT_EQ(p.callBack.attempts, 0);
}

TEST(CallBackDialCommand, IsPrefixNumberSuffixAndCrLf) {
  struct Case {
    const char* prefix;
    const char* suffix;
    const char* command;
  };
  const Case cases[] = {
      {"ATDT", "", "ATDT5551234\r\n"},  // 13 bytes
      {"ATX4DP", ";", "ATX4DP5551234;\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CallBackRig run;
    run.p.settings.MAXATTEMPTS = 1;
    run.p.settings.MODEMTIMEOUT = 1;
    run.p.settings.DIALPREFIX = c.prefix;
    run.p.settings.MODEMSUFFIX = c.suffix;
    ASSERT_TRUE(run.RunDialling());
    // From the raise of DTR that opens the attempt to the purge that starts the wait.
    const TimedFossil& t = run.timed;
    const size_t purge = t.FindLast(kPurgeInput, t.stamps.size());
    const size_t attempt = t.FindLast(kDtrUp, purge);
    EXPECT_EQ(t.Transmitted(attempt, purge), c.command);
  }
}

TEST(CallBackRelease, HoldsTheLineOffHookForWaitTime) {
  struct Case {
    int16_t waitTime;
    uint32_t ticks;
  };
  const Case cases[] = {{0, 0}, {2, 36}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waitTime);
    CallBackRig run;
    run.p.settings.MAXATTEMPTS = 0;
    run.p.settings.WAITTIME = c.waitTime;
    ASSERT_TRUE(run.RunDialling());
    const TimedFossil& t = run.timed;
    // DTR drop, OFFHOOK, the pause, ONHOOK, DTR drop.
    const size_t firstDrop = t.Find(kDtrDown);
    const size_t offHook = t.Find(SendOf('A'), firstDrop);
    ASSERT_EQ(t.Transmitted(offHook, offHook + 10), "ATH1\rATH0\r");
    EXPECT_EQ(t.Find(kDtrUp, firstDrop), firstDrop + 1);
    EXPECT_EQ(t.Find(kDtrUp, firstDrop) + 1, offHook);
    EXPECT_EQ(t.stamps[offHook + 5].tick - t.stamps[offHook + 4].tick, c.ticks);
    EXPECT_EQ(t.stamps[offHook + 10].asked, kDtrDown);
  }
}

TEST_F(CallBackDialling, ModemTimeoutCountsAcrossMidnight) {
  m.clock.Set(2026, 3, 5, 23, 59, 40);
  p.settings.MAXATTEMPTS = 1;
  ASSERT_TRUE(RunDialling());
  const size_t dialEnd = timed.FindSent(kDialCommand);
  const size_t release = timed.Find(kDtrDown, dialEnd);
  ASSERT_LT(release, timed.stamps.size());
  const uint32_t start = timed.stamps[dialEnd].tick;
  const uint32_t end = timed.stamps[release].tick;
  EXPECT_GT(start, end);  // the wait began before midnight and ended after it
  // The seconds clock restarts at 0 a little before a full 86400 seconds, so a wait
  // across midnight may end a few hundredths early, never a whole second.
  EXPECT_NEAR(TicksBetween(start, end) * kSecondsPerTick, 30.0, 0.2);
  EXPECT_EQ(m.clock.date.day, 6);
}

// Between the click and the connection nobody is on line: the chat waits for the call
// to come up, the shell and the twit work as at any other time.
TEST(CallBackHotKeys, PressedWhileDiallingF1WaitsForTheCallerF2AndF10KeepTheirMeaning) {
  struct Case {
    const char* name;
    uint16_t key;
    int code;
    const char* operatorSees;
    size_t shellRuns;
  };
  const Case cases[] = {
      {"F1", kKeyF1, 0, "\r\nNo caller on line: chat after the call-back connects.\r\n", 0},
      {"F2", kKeyF2, 0, "", 1},  // the shell's screen is its own
      {"F10", kKeyF10, 14, "TWITTING this user . . .", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallBackRig run;
    run.m.WriteFile("exitinfo.bbs", ExitInfoBytes(run.caller));
    run.p.settings.DOSSHELL = DosShell::kYes;
    run.m.keyboard.EnableHotKeys();
    // The key comes with the first attempt's BUSY; the second attempt is answered.
    run.m.fossil.script.push_back(
        FakeFossil::Reaction{kDialCommand, "\r\nBUSY\r\n", {c.key}, false, false});
    run.OnDial("\r\nCONNECT 2400\r\n", true);
    run.OnPasswordPrompt("secret\r");

    EXPECT_EQ(run.RunToEnd(), c.code);
    const std::string shown = run.OperatorSaw();
    if (*c.operatorSees != '\0') {
      EXPECT_EQ(CallBackRig::Count(shown, c.operatorSees), 1);
      const size_t seen = shown.find(c.operatorSees);
      EXPECT_LT(shown.find(AttemptLine(1)), seen);
      if (c.code == 0) {
        EXPECT_LT(seen, shown.find(AttemptLine(2)));
      }
    }
    EXPECT_EQ(run.m.shell.runs.size(), c.shellRuns);
    EXPECT_EQ(run.CallerSaw().find("Here's"), std::string::npos);
    EXPECT_EQ(CallBackRig::Count(run.CallerSaw(), kDialCommand), c.code == 0 ? 2 : 1);
  }
}

TEST_F(CallBackDialling, VoiceAnswerLocksTheNumberOut) {
  Logging();
  p.settings.BADNUMBER = "badnums.txt";
  p.settings.badNumberOn = true;
  m.WriteFile("badnums.txt", "1234567890\r\n");
  OnDial("\r\nVOICE\r\n");

  ASSERT_FALSE(RunDialling());
  EXPECT_EQ(endCode, 10);
  EXPECT_EQ(m.ReadFile("badnums.txt"), "1234567890\r\n5551234\r\n");
  EXPECT_NE(OperatorSaw().find("\r\nVOICE\r\nVOICE Connection... Aborting with Lockout.\r\n"),
            std::string::npos);
  const std::string log = m.ReadFile("rg.log");
  EXPECT_NE(log.find("! 05 Mar 14:"), std::string::npos);
  EXPECT_NE(log.find(" RGST ABORTED - John Smith at 5551234\r\n"), std::string::npos);
  EXPECT_NE(log.find(" RGST ERROR: Voice Connection - 5551234\r\n"), std::string::npos);
  // Neither the bell nor the abort message goes out, the line is not dropped again, and
  // the port is released.
  const std::string sent = CallerSaw();
  EXPECT_EQ(sent.substr(sent.size() - 13), kDialCommand);
  EXPECT_EQ(timed.Find(kDtrDown, timed.FindSent(kDialCommand)), timed.stamps.size());
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST(CallBackConnectionLost, APortServerGoneMidDialEndsTheRunAsALostLineAtOnce) {
  const struct {
    const char* what;
    const char* lostWhenSent;
    int16_t attempts;
  } cases[] = {
      {"at the dial", kDialCommand, 3},
      {"while the line is released after the last attempt", "ATDT5551234\r\nATH1\rATH0\r", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CallBackRig run;
    run.Logging();
    run.p.settings.MAXATTEMPTS = c.attempts;
    run.OnDial("\r\nBUSY\r\n");
    run.m.fossil.loss = {c.lostWhenSent, "Connection reset by peer"};

    ASSERT_FALSE(run.RunDialling());
    EXPECT_EQ(run.endCode, 9);
    EXPECT_EQ(CallBackRig::Count(run.CallerSaw(), kDialCommand), 1) << "dialled again";
    const std::string log = run.m.ReadFile("rg.log");
    EXPECT_NE(log.find(" RGST Lost Carrier John Smith at 5551234\r\n  05 Mar "), std::string::npos)
        << log;
    EXPECT_NE(log.find(" RGST ERROR: port connection lost: Connection reset by peer\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(run.OperatorSaw().find("\r\nPort connection lost: Connection reset by peer\r\n"
                                     "Carrier Lost... Aborting."),
              std::string::npos);
    // No hang-up is tried on a line that no request reaches, and the port is released
    // within a pass of the wait, not at the end of MODEMTIMEOUT.
    const size_t dialEnd = run.timed.FindSent(kDialCommand);
    const size_t close = run.timed.Find(kClose, dialEnd);
    ASSERT_LT(close, run.timed.stamps.size());
    if (c.attempts == 3) {
      EXPECT_EQ(run.timed.Find(kDtrDown, dialEnd), run.timed.stamps.size());
      EXPECT_LT(run.timed.stamps[close].tick - run.timed.stamps[dialEnd].tick, 18u);
    }
    EXPECT_FALSE(run.m.fossil.isOpen);
  }
}

TEST_F(CallBackDialling, VoiceWithoutBadNumberFileIsOnlyShown) {
  p.settings.MAXATTEMPTS = 1;
  p.settings.MODEMTIMEOUT = 5;
  OnDial("\r\nVOICE\r\n");
  ASSERT_TRUE(RunDialling());
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_NE(OperatorSaw().find("\r\nVOICE\r\n"), std::string::npos);
  EXPECT_EQ(OperatorSaw().find("Lockout"), std::string::npos);
  EXPECT_EQ(Count(CallerSaw(), "ATH1\r"), 2);  // released after the attempt as usual
}

}  // namespace
}  // namespace ringstay
