// Whole runs verified by a texted code (VERIFYBY TEXT): the caller on line all through,
// the code sent through TEXTCOMMAND and typed back, the limits in TEXTLOG, and every way
// such a run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "fakes/log_entries.h"
#include "fakes/test_config.h"
#include "fixtures/scenario.h"
#include "record/text_log.h"

namespace ringstay {
namespace {

constexpr char kNumber[] = "+15551234567";
constexpr char kPrompt[] = "(Enter alone for a new one): ";
constexpr char kToday[] = "20260305";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A caller whose data phone is local (555-123-4567) on a board that verifies by text;
// plain, so that a table test can build one per row.
class TextRig {
 public:
  explicit TextRig(const std::vector<std::string>& changes = {}) {
    std::vector<std::string> base = kTestConfig;
    base.insert(base.end(),
                {"PORT 0", "VERIFYBY TEXT", "TEXTCOMMAND send-sms --to={number} --user={user}",
                 "CODEMINUTES 5", "LONGDISTANCE NOLDCALL", "YOURCITYST Springfield, IL"});
    s.Config(ConfigWith(base, changes));
    s.Caller(caller);
    s.m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    s.m.WriteFile("invalid.txt", "Goodbye.\r\n");
    s.m.fossil.dtrDropsCarrier = true;
    s.m.fossil.When("<1,A,E>: ", "1\r");
  }
  // The codes the next draws give, in order.
  void Codes(const std::vector<uint32_t>& words) {
    for (uint32_t word : words) s.m.random.QueueWord(word);
  }
  // The caller's answers at the code prompt, in order.
  void Answers(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) s.m.fossil.When(kPrompt, answer + "\r");
  }
  std::vector<std::string> Log() const { return LogEntriesOf(s.File("rg.log")); }
  std::string LastEntry() const {
    const std::vector<std::string> log = Log();
    return log.empty() ? "" : log.back();
  }
  // The code is nowhere the sysop, the log or another program can see it.
  void ExpectCodeHidden(const std::string& code) {
    EXPECT_FALSE(Contains(s.OperatorSaw(), code)) << s.OperatorSaw();
    EXPECT_FALSE(Contains(s.File("rg.log"), code));
    EXPECT_FALSE(Contains(s.File("texts.dat"), code));
    EXPECT_FALSE(Contains(s.File("users.dir"), code));
    for (const CommandSpec& command : s.m.commands.started) {
      for (const std::string& word : command.arguments) EXPECT_FALSE(Contains(word, code));
      for (const std::string& entry : command.environment) EXPECT_FALSE(Contains(entry, code));
    }
  }

  CallerSpec caller;
  Scenario s;
};

class TextRun : public ::testing::Test, public TextRig {};

TEST_F(TextRun, TheRightCodeValidatesWithoutHangUpDialOrLongDistanceQuestion) {
  Codes({918273});
  Answers({"918273"});
  EXPECT_EQ(s.Run(), 0);

  ASSERT_EQ(s.m.commands.started.size(), 1u);
  const CommandSpec& command = s.m.commands.started[0];
  EXPECT_EQ(command.arguments,
            (std::vector<std::string>{"send-sms", "--to=+15551234567", "--user=42"}));
  EXPECT_EQ(command.input, "918273 is your code for The Test Board");
  EXPECT_EQ(EnvironmentValue(command, "RINGSTAY_NUMBER"), kNumber);
  // The validation as a call-back's: the directory record, the upgrade, the goodbye file.
  EXPECT_EQ(s.File("users.dir").substr(0, 12), "5551234567  ");
  EXPECT_EQ(RecordOf(s.File("exitinfo.bbs")).securityLevel(), 50);
  EXPECT_TRUE(Contains(s.CallerSaw(), "\r\nWelcome aboard.\r\n"));
  EXPECT_EQ(LastEntry(), "+User Validated - John Smith at +15551234567");
  // The caller never left the line: nothing hung up, dialled or asked of long distance.
  EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
  EXPECT_FALSE(Contains(s.CallerSaw(), "ATD"));
  EXPECT_FALSE(Contains(s.CallerSaw(), "<Y/N>"));
  EXPECT_FALSE(Contains(s.CallerSaw(), "password"));
  EXPECT_TRUE(Contains(s.CallerSaw(), "A code has been sent to +15551234567 as a text message."));
  EXPECT_TRUE(Contains(s.OperatorSaw(), "Code sent"));
  // One message counted for the day.
  EXPECT_EQ(s.File("texts.dat"), EncodeTextLogEntry(TextLogEntry{kToday, kNumber, "John Smith"}));
  ExpectCodeHidden("918273");
  // The caller sees what he types; the sysop's screen has stars in its place.
  EXPECT_TRUE(Contains(s.CallerSaw(), std::string(kPrompt) + "918273"));
  EXPECT_TRUE(Contains(s.OperatorSaw(), std::string(kPrompt) + "******"));
}

TEST_F(TextRun, ARecordWithoutAUsablePasswordIsFineForACode) {
  caller.password = "";
  s.Caller(caller);
  Codes({777});
  Answers({"000777"});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(LastEntry(), "+User Validated - John Smith at +15551234567");
}

TEST_F(TextRun, AWrongCodeThreeTimesIsNotValidated) {
  Codes({918273});
  Answers({"654321", "12345", "1234567"});
  EXPECT_EQ(s.Run(), 2);
  EXPECT_EQ(s.File("users.dir"), "");
  EXPECT_EQ(RecordOf(s.File("exitinfo.bbs")).securityLevel(), 10);
  EXPECT_EQ(LastEntry(), " User NOT Validated - John Smith at +15551234567");
  for (const char* stage : {"Code wrong (1)", "Code wrong (2)", "Code wrong (3)"}) {
    EXPECT_TRUE(Contains(s.OperatorSaw(), stage)) << stage;
  }
  EXPECT_TRUE(Contains(s.CallerSaw(), "That is not the code."));
  EXPECT_TRUE(Contains(s.CallerSaw(), "\r\nGoodbye.\r\n"));
  EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
  ExpectCodeHidden("918273");
}

TEST_F(TextRun, ACodeUnansweredForCodeMinutesExpiresAndUserTimeoutDoesNotApply) {
  Codes({918273});
  // The caller types nothing: USERTIMEOUT (60 s) does not end the prompt, the code's 5
  // minutes do.
  uint32_t promptAt = 0;
  s.m.commands.onStart = [&](const CommandSpec&) { promptAt = s.m.clock.ticks; };
  EXPECT_EQ(s.Run(), 2);
  EXPECT_EQ(LastEntry(), " User NOT Validated - John Smith at +15551234567");
  EXPECT_TRUE(Contains(s.CallerSaw(), "The code has expired."));
  EXPECT_TRUE(Contains(s.OperatorSaw(), "Code expired"));
  EXPECT_GE(TicksBetween(promptAt, s.m.clock.ticks), ClockTicksIn(5 * 60));
  EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
}

TEST_F(TextRun, AnEmptyLineAsksOnceForANewCodeThatReplacesTheFirst) {
  Codes({111111, 222222});
  // The first code is no good once replaced; the tries go on counting; the second
  // empty line is a try of its own.
  Answers({"000000", "", "111111", "", "222222"});
  EXPECT_EQ(s.Run(), 2);
  ASSERT_EQ(s.m.commands.started.size(), 2u);
  EXPECT_EQ(s.m.commands.started[1].input, "222222 is your code for The Test Board");
  EXPECT_TRUE(Contains(s.CallerSaw(), "A new code has been sent."));
  EXPECT_TRUE(Contains(s.OperatorSaw(), "Code wrong (3)"));
  // Both messages count toward the limits.
  EXPECT_EQ(s.File("texts.dat").size(), 2 * kTextLogRecordSize);
  ExpectCodeHidden("111111");
  ExpectCodeHidden("222222");
}

TEST_F(TextRun, TheNewCodeHasItsOwnTimeAndValidates) {
  Codes({111111, 222222});
  Answers({"", "222222"});
  std::vector<uint32_t> sentAt;
  s.m.commands.onStart = [&](const CommandSpec&) { sentAt.push_back(s.m.clock.ticks); };
  // The caller waits four minutes before asking for a new one, then four more.
  s.m.fossil.script.clear();
  s.m.fossil.When("<1,A,E>: ", "1\r");
  int promptsSeen = 0;
  s.m.waiter.onWait = [&] {
    const size_t prompts = [&] {
      size_t n = 0;
      for (size_t at = 0; (at = s.m.fossil.sent.find(kPrompt, at)) != std::string::npos; ++at) ++n;
      return n;
    }();
    if (static_cast<int>(prompts) > promptsSeen &&
        TicksBetween(sentAt.back(), s.m.clock.ticks) >= ClockTicksIn(4 * 60)) {
      s.m.fossil.pending += promptsSeen == 0 ? "\r" : "222222\r";
      ++promptsSeen;
    }
  };
  EXPECT_EQ(s.Run(), 0);
  ASSERT_EQ(sentAt.size(), 2u);
  EXPECT_EQ(LastEntry(), "+User Validated - John Smith at +15551234567");
}

TEST_F(TextRun, AMessageNotHandedOverEndsTwoAndStillCounts) {
  const struct {
    const char* what;
    std::string startFailure;
    CommandEnd end;
    bool hangs;
    std::string why;
  } cases[] = {
      {"fails", "", CommandEnd{true, 3, 0}, false, "exit status 3"},
      {"killed", "", CommandEnd{false, 0, 9}, false, "ended by signal 9"},
      {"cannot start",
       "send-sms: not found on PATH",
       {},
       false,
       "cannot be started: send-sms: not found on PATH"},
      {"hangs", "", {}, true, "stopped after 30 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextRig run;
    run.Codes({918273});
    run.s.m.commands.startFailure = c.startFailure;
    run.s.m.commands.end = c.end;
    run.s.m.commands.hangs = c.hangs;
    EXPECT_EQ(run.s.Run(), 2);
    const std::vector<std::string> log = run.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], " TEXTCOMMAND send-sms --to=+15551234567 --user=42: " + c.why);
    EXPECT_EQ(log.back(), " NO MESSAGE - John Smith at +15551234567");
    EXPECT_TRUE(Contains(run.s.CallerSaw(), "The code could not be sent."));
    EXPECT_FALSE(Contains(run.s.CallerSaw(), kPrompt));
    EXPECT_EQ(run.s.m.commands.stops, c.hangs ? 1 : 0);
    EXPECT_EQ(run.s.File("texts.dat").size(), kTextLogRecordSize);
    EXPECT_EQ(run.s.File("users.dir"), "");
    run.ExpectCodeHidden("918273");
  }
}

TEST_F(TextRun, EachLimitStopsTheMessageBeforeAnythingIsSent) {
  const auto record = [](const char* day, const char* number, const char* name) {
    return EncodeTextLogEntry(TextLogEntry{day, number, name});
  };
  const struct {
    const char* what;
    std::vector<std::string> changes;
    std::string texts;
    std::string limit;
  } cases[] = {
      {"three to the number",
       {},
       record(kToday, kNumber, "A") + record(kToday, kNumber, "B") + record(kToday, kNumber, "C"),
       "3 a day to +15551234567"},
      {"three for the caller",
       {},
       record(kToday, "+1", "john smith") + record(kToday, "+2", "JOHN SMITH") +
           record(kToday, "+3", "John Smith"),
       "3 a day for John Smith"},
      {"all for the day",
       {"TEXTLIMIT 3 2"},
       record(kToday, "+1", "A") + record(kToday, "+2", "B"),
       "2 a day in all"},
      {"none allowed", {"TEXTLIMIT 0"}, "", "0 a day to +15551234567"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextRig run(c.changes);
    run.s.m.WriteFile("texts.dat", c.texts);
    EXPECT_EQ(run.s.Run(), 2);
    EXPECT_TRUE(run.s.m.commands.started.empty());
    const std::vector<std::string> log = run.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], " TEXTLIMIT: " + c.limit);
    EXPECT_EQ(log.back(), " Message Limit - John Smith at +15551234567");
    EXPECT_TRUE(Contains(run.s.CallerSaw(), "No more codes can be sent today."));
    EXPECT_EQ(run.s.File("texts.dat"), c.texts) << "nothing reserved";
  }
}

TEST_F(TextRun, OlderDaysAreDroppedWhenTheFileIsRewrittenAndDoNotCount) {
  std::string yesterday;
  for (int i = 0; i < 5; ++i) {
    yesterday += EncodeTextLogEntry(TextLogEntry{"20260304", kNumber, "John Smith"});
  }
  s.m.WriteFile("texts.dat", yesterday + "20260304 +1555");  // and a record cut short
  Codes({918273});
  Answers({"918273"});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.File("texts.dat"), EncodeTextLogEntry(TextLogEntry{kToday, kNumber, "John Smith"}));
}

TEST_F(TextRun, TextLogLivesBesideTheDirectoryOrWhereTextLogSays) {
  {
    TextRig run({"USERDIR data/users.dir"});
    std::filesystem::create_directory(run.s.m.Path("data"));
    run.s.m.WriteFile("data/users.dir", "");
    run.Codes({918273});
    run.Answers({"918273"});
    EXPECT_EQ(run.s.Run(), 0) << run.s.File("rg.log");
    EXPECT_EQ(run.s.File("data/texts.dat").size(), kTextLogRecordSize);
  }
  {
    TextRig run({"TEXTLOG sms.dat"});
    run.Codes({918273});
    run.Answers({"918273"});
    EXPECT_EQ(run.s.Run(), 0);
    EXPECT_EQ(run.s.File("sms.dat").size(), kTextLogRecordSize);
    EXPECT_FALSE(run.s.m.HasFile("texts.dat"));
  }
}

TEST_F(TextRun, TheNumberMustHaveTenDigitsAfterCompletion) {
  const struct {
    const char* dataPhone;
    int code;
    std::string sentTo;
  } cases[] = {
      {"555-123-4567", 0, "--to=+15551234567"},
      {"234-5678", 0, "--to=+15552345678"},  // completed with the own area code
      {"23-4567", 14, ""},
      {"2345-6789", 14, ""},
      {"25551234567", 14, ""},  // never a partial number or one cut to ten
      {"911", 14, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataPhone);
    TextRig run({"TEXTMESSAGE Code {code}"});
    run.caller.dataPhone = c.dataPhone;
    run.s.Caller(run.caller);
    run.Codes({4567});
    run.Answers({"004567"});
    EXPECT_EQ(run.s.Run(), c.code) << run.s.CallerSaw() << run.s.File("rg.log");
    if (c.code == 0) {
      ASSERT_EQ(run.s.m.commands.started.size(), 1u);
      EXPECT_EQ(run.s.m.commands.started[0].arguments[1], c.sentTo);
      EXPECT_EQ(run.s.m.commands.started[0].input, "Code 004567");
    } else {
      EXPECT_TRUE(run.s.m.commands.started.empty());
      EXPECT_TRUE(Contains(run.s.CallerSaw(), "You entered an invalid number."));
      EXPECT_FALSE(run.s.m.HasFile("texts.dat"));
    }
  }
}

TEST_F(TextRun, SettingsThatCannotWorkEndWithCodeOneBeforeAnythingIsSent) {
  const struct {
    std::vector<std::string> changes;
    std::string fault;
  } cases[] = {
      {{"-TEXTCOMMAND"}, "VERIFYBY TEXT: no TEXTCOMMAND to send the code with"},
      {{"TEXTMESSAGE Your code"}, "VERIFYBY TEXT: TEXTMESSAGE holds no {code}"},
      {{"TEXTCOUNTRY 0"}, "VERIFYBY TEXT: TEXTCOUNTRY 0 is not 1 to 999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    TextRig run(c.changes);
    EXPECT_EQ(run.s.Run(), 1);
    EXPECT_TRUE(run.s.m.commands.started.empty());
    EXPECT_FALSE(run.s.m.HasFile("texts.dat"));
    EXPECT_TRUE(Contains(run.s.File("rg.log"), "ERROR: " + c.fault)) << run.s.File("rg.log");
  }
}

TEST_F(TextRun, AStopAtTheCodePromptKeepsTheLine) {
  Codes({918273});
  s.m.waiter.onWait = [&] {
    if (Contains(s.m.fossil.sent, kPrompt)) {
      s.m.stop.signal = SIGTERM;
      s.m.stop.raised = 1;
    }
  };
  EXPECT_EQ(s.Run(), 2);
  EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
  EXPECT_EQ(LastEntry(), " ERROR: Ended by the BBS (SIGTERM)");
}

TEST_F(TextRun, TheRandomSourceFailingEndsWithCodeOne) {
  s.m.random.failure = "getrandom: Function not implemented";
  EXPECT_EQ(s.Run(), 1);
  EXPECT_TRUE(s.m.commands.started.empty());
  EXPECT_TRUE(Contains(s.File("rg.log"), "ERROR: getrandom: Function not implemented"));
}

TEST_F(TextRun, TheSysopsHotKeysWorkAtTheCodePromptAsInACallBackRun) {
  {
    // F2 opens the shell and gives the prompt back: the code typed then still counts.
    TextRig run({"DOSSHELL YES"});
    run.Codes({918273});
    run.s.m.fossil.script.push_back(FakeFossil::Reaction{kPrompt, "918273\r", {kKeyF2}});
    EXPECT_EQ(run.s.Run(), 0);
    EXPECT_EQ(run.s.m.shell.runs.size(), 1u);
    run.ExpectCodeHidden("918273");
  }
  {
    // F10 twits the caller.
    TextRig run;
    run.Codes({918273});
    run.s.m.fossil.script.push_back(FakeFossil::Reaction{kPrompt, "", {kKeyF10}});
    EXPECT_EQ(run.s.Run(), 14);
    EXPECT_EQ(RecordOf(run.s.File("exitinfo.bbs")).securityLevel(), 0);
    EXPECT_EQ(run.s.File("users.dir"), "");
  }
}

TEST_F(TextRun, AnotherNodesLockOnTheTextLogIsWaitedForAndNeverOutwaited) {
  {
    // A node that lets go after three seconds: the caller is told once, the wait logged.
    TextRig run;
    run.Codes({918273});
    run.Answers({"918273"});
    const std::string path = run.s.m.Path("texts.dat");
    run.s.m.disk.lockedByOthers[path] = true;
    uint32_t waits = 0;
    run.s.m.waiter.onWait = [&] {
      if (run.s.p.phase == RunPhase::kTexting && run.s.m.disk.lockedByOthers.count(path) &&
          ++waits == ClockTicksIn(3)) {
        run.s.m.disk.lockedByOthers.erase(path);
      }
    };
    EXPECT_EQ(run.s.Run(), 0);
    EXPECT_TRUE(Contains(run.s.CallerSaw(), "One moment, please..."));
    EXPECT_TRUE(Contains(run.s.File("rg.log"), "s for the lock on texts.dat"));
    EXPECT_EQ(run.s.File("texts.dat").size(), kTextLogRecordSize);
  }
  {
    // A lock that is never let go: nothing is sent, the run ends with code 1.
    TextRig run;
    run.Codes({918273});
    run.s.m.disk.lockedByOthers[run.s.m.Path("texts.dat")] = true;
    EXPECT_EQ(run.s.Run(), 1);
    EXPECT_TRUE(run.s.m.commands.started.empty());
    EXPECT_TRUE(Contains(run.s.File("rg.log"), "ERROR: texts.dat - ")) << run.s.File("rg.log");
  }
}

}  // namespace
}  // namespace ringstay
