// Caller input and output as the caller and the operator see them: ReadLine's line
// rules, echo, time-out and carrier watch; SendToCaller and ShowLocal on both displays;
// text files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "platform/files/text_reader.h"

namespace ringstay {
namespace {

// Exercises the reading and writing calls directly on an open port, without a whole run around
// them. A test queues modem or keyboard input, calls ReadLine, SendToCaller, ShowLocal or
// ShowTextFile, and compares the result with what reached the modem and the operator's screen. The
// default caller is remote; tests for console use replace the record with one at 0 baud. Steps
// that should end the run go through Ends, which turns the ending into its exit code.
class CallerIo : public ::testing::Test {
 protected:
  void SetUp() override {
    p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
    p.settings.USERTIMEOUT = 60;
    p.settings.LOGPATH = "rg.log";
    p.settings.loggingOn = true;
    p.port.Open();
  }

  int Ends(const std::function<void()>& step) { return ExitCodeOf(step); }

  // The caller types `text` after the prompt (it arrives at the program's first wait).
  void Types(const std::string& text) { m.fossil.pending += text; }

  FakeMachine m;
  Program p{m.machine};
};

TEST_F(CallerIo, ReadLineEditsAndUpperCasesTheLine) {
  // Enter stays in the returned line as a CR and counts towards the 16 characters, so a line
  // without it was cut off at the limit.
  const struct {
    std::string typed;
    std::string line;
  } rows[] = {
      {"abc\r", "ABC\r"},
      {"ab\bc\r", "AC\r"},
      {"\b\bx\r", "X\r"},                                      // backspace on an empty line
      {"0123456789abcdefgh", "0123456789ABCDEF"},              // 16 characters, no Enter
      {"0123456789abcde\r", "0123456789ABCDE\r"},              // 15 and Enter: 16 in all
      {"\x1b[2J\n\r", "\x1b[2J\n\r"},                          // control bytes are keys
      {std::string("\xe9\x7f\r"), std::string("\xe9\x7f\r")},  // only a-z change
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    // All rows share one program, so anything left unread, on its way or already at the driver,
    // would run into the next row.
    m.fossil.pending.clear();
    m.fossil.input.clear();
    Types(row.typed);
    EXPECT_EQ(ReadLine(p.io), row.line);
  }
}

TEST_F(CallerIo, EchoGoesToBothScreensAndBackspaceIsEchoedOnAnEmptyLine) {
  Types("\bab\b\r");
  // Marks where the echo begins, so that earlier output does not count.
  const size_t sentBefore = m.fossil.sent.size();
  m.screen.ForgetShown();
  EXPECT_EQ(ReadLine(p.io), "A\r");
  EXPECT_EQ(m.fossil.sent.substr(sentBefore), "\bab\b\r");  // no line feed added
  EXPECT_EQ(m.screen.shown(), "\bab\b\r");
}

// Each key gives a star, Enter included, but a backspace goes out as itself so that the cursor
// still moves back: two stars, the backspace, one star.
TEST_F(CallerIo, MaskedEchoShowsStarsButReturnsTheLetters) {
  Types("ab\b\r");
  const size_t sentBefore = m.fossil.sent.size();
  m.screen.ForgetShown();
  EXPECT_EQ(ReadLine(p.io, Echo::kMasked), "A\r");
  EXPECT_EQ(m.fossil.sent.substr(sentBefore), "**\b*");
  EXPECT_EQ(m.screen.shown(), "**\b*");
}

// The sixteenth character ends the first read with Enter still waiting. If the next read kept it,
// it would return an empty line in place of the X.
TEST_F(CallerIo, EnterAfterSixteenCharactersIsThrownAwayByTheNextRead) {
  Types("0123456789ABCDEF\r");
  EXPECT_EQ(ReadLine(p.io), "0123456789ABCDEF");
  Types("x\r");
  EXPECT_EQ(ReadLine(p.io), "X\r");
}

TEST_F(CallerIo, LocalKeyIsTakenBeforeAWaitingModemCharacter) {
  m.fossil.pendingKeys.push_back('l');
  Types("m\r");
  EXPECT_EQ(ReadLine(p.io), "LM\r");
}

TEST_F(CallerIo, LocalKeysTypedBetweenTwoPollsAllArriveInOrder) {
  for (uint16_t key : {'o', 'k', '\r'}) m.fossil.pendingKeys.push_back(key);
  const size_t sentBefore = m.fossil.sent.size();
  EXPECT_EQ(ReadLine(p.io), "OK\r");
  EXPECT_EQ(m.fossil.sent.substr(sentBefore), "ok\r");  // each one echoed to the caller
}

TEST_F(CallerIo, TimeOutEndsWithEightAndHangsUp) {
  // With a limit of zero the first wait already ends the run.
  p.settings.USERTIMEOUT = 0;  // the value when the setting is absent
  EXPECT_EQ(Ends([&] { ReadLine(p.io); }), 8);
  EXPECT_NE(m.ReadFile("rg.log").find("RGST Inactivity - John Smith\r\n"), std::string::npos);
  ASSERT_FALSE(m.fossil.dtrChanges.empty());
  EXPECT_FALSE(m.fossil.dtrChanges.front());  // dropped, then raised again
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(CallerIo, TimeOutCountsAcrossMidnightAndKeystrokesDoNotRestartIt) {
  // Ten of the twenty seconds lie before midnight, where the day's tick count starts again from
  // zero.
  m.clock.Set(2026, 3, 5, 23, 59, 50);
  p.settings.USERTIMEOUT = 20;
  Types("a");  // typing does not restart the clock
  EXPECT_EQ(Ends([&] { ReadLine(p.io); }), 8);
  EXPECT_EQ(m.clock.date.day, 6);
  // 20 seconds from 23:59:50, then the hang-up's two pauses of 18 ticks.
  const double afterMidnight = m.clock.ticks * kSecondsPerTick - 36 * kSecondsPerTick;
  // The limit should run out about 10 seconds into the new day; the margin on both sides allows
  // for the coarse clock ticks.
  EXPECT_GE(afterMidnight, 9.8);
  EXPECT_LE(afterMidnight, 10.5);
  EXPECT_NE(m.ReadFile("rg.log").find(" 06 Mar 00:00:1"), std::string::npos);
}

TEST_F(CallerIo, CarrierLostWhileWaitingEndsWithNine) {
  // The empty reply means the caller types nothing; the carrier falls as soon as the prompt is
  // out, so it is ReadLine that finds it gone.
  m.fossil.When("Password: ", "").script.back().dropCarrier = true;
  SendToCaller(p.io, "Password: ");
  EXPECT_EQ(Ends([&] { ReadLine(p.io, Echo::kMasked); }), 9);
  EXPECT_NE(m.screen.shown().find("Carrier Lost... Aborting."), std::string::npos);
  EXPECT_NE(m.ReadFile("rg.log").find("! 05 Mar 14:03:22 RGST Lost Carrier John Smith\r\n"),
            std::string::npos);
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(CallerIo, LocalModeReadsTheKeyboardWithoutLimitOrCarrier) {
  CallerSpec local;
  local.baud = 0;
  p.record = RecordOf(ExitInfoBytes(local));
  // A remote caller would be ended at once by this limit, and by the missing carrier below.
  p.settings.USERTIMEOUT = 0;
  m.fossil.carrier = false;
  m.fossil.pending = "modem";  // never read at the console
  m.clock.Advance(5000);
  m.keys.Type("ok\r");
  const size_t sentBefore = m.fossil.sent.size();
  EXPECT_EQ(ReadLine(p.io), "OK\r");
  EXPECT_EQ(m.fossil.sent.substr(sentBefore), "");  // nothing echoed to the modem
}

TEST_F(CallerIo, RefusedCharactersAreOfferedAgainWithoutLoss) {
  // A refused character has to be sent again, but its local copy must not be shown a second time.
  m.fossil.refuseEvery = 2;
  SendToCaller(p.io, "Hello there\r\n");
  EXPECT_EQ(m.fossil.sent, "Hello there\r\n");
  EXPECT_EQ(m.screen.shown(), "Hello there\r\n");  // each local copy once
}

TEST_F(CallerIo, CarrierLostWhileTheDriverRefusesEndsWithNine) {
  // The driver refuses for so long that only a look at the carrier can end the retries.
  m.fossil.refuseTransmits = 1000000;
  m.fossil.carrier = false;
  EXPECT_EQ(Ends([&] { SendToCaller(p.io, "Hello"); }), 9);
  EXPECT_EQ(m.fossil.sent, "");
}

TEST_F(CallerIo, DirectTextsEndingInCrLfFollowOnConsecutiveRows) {
  p.settings.DISPLAY = Display::kDirect;
  m.screen.SetTextWindow(5, 23);
  m.screen.cursor() = Cursor{10, 1, true};
  SendToCaller(p.io, "first\r\n");
  SendToCaller(p.io, "second\r\n");
  EXPECT_EQ(m.screen.video.RowText(0, 9).substr(0, 6), "first ");
  EXPECT_EQ(m.screen.video.RowText(0, 10).substr(0, 7), "second ");

  m.screen.cursor() = Cursor{7, 3, true};
  SendToCaller(p.io, "");  // still takes back a row
  EXPECT_EQ(m.screen.cursor().row, 6);
  m.screen.cursor() = Cursor{5, 3, true};
  SendToCaller(p.io, "");
  EXPECT_EQ(m.screen.cursor().row, 5);
}

// At the console a key without a character (F3) is two bytes; each shows as a star.
TEST_F(CallerIo, MaskedLocalKeysShowAStarForEachByteButABackspace) {
  CallerSpec local;
  local.baud = 0;
  p.record = RecordOf(ExitInfoBytes(local));
  // F3 adds two bytes, a zero and 0x3D. The backspace takes away only the second, so the zero
  // stays between the A and Enter.
  m.keys.keys = {'a', 0x3D00, kBackspace, '\r'};
  m.screen.ForgetShown();
  // The length is given because the text contains a zero byte, which would otherwise end it.
  EXPECT_EQ(ReadLine(p.io, Echo::kMasked), std::string("A\0\r", 3));
  EXPECT_EQ(m.screen.shown(), "***\b*");
}

TEST_F(CallerIo, DirectBackspaceBlanksTheCellToTheLeftButNeverLeavesTheRow) {
  p.settings.DISPLAY = Display::kDirect;
  m.screen.SetTextWindow(5, 23);
  m.screen.cursor() = Cursor{8, 1, true};
  ShowLocal(p.io, "\b");
  EXPECT_EQ(m.screen.cursor().row, 8);
  EXPECT_EQ(m.screen.cursor().column, 1);

  m.screen.cursor() = Cursor{8, 1, true};
  ShowLocal(p.io, "123456789");
  ASSERT_EQ(m.screen.cursor().column, 10);
  ShowLocal(p.io, "\b");
  EXPECT_EQ(m.screen.cursor().column, 9);
  EXPECT_EQ(m.screen.video.At(0, 8, 9).character, ' ');
  EXPECT_EQ(m.screen.video.At(0, 8, 8).character, '8');
}

TEST_F(CallerIo, TextFilesGoLineByLineWithRebuiltLineEnds) {
  const struct {
    std::string file;
    std::string sent;
  } rows[] = {
      {"", "\r\n"},
      {"one\r\ntwo\nthree\r", "\r\none\r\ntwo\r\nthree\r\n"},
      {"last line without an end", "\r\nlast line without an end\r\n"},
      {"shown\r\n\x1a"
       "not shown\r\n",
       "\r\nshown\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    m.WriteFile("text.txt", row.file);
    m.fossil.sent.clear();
    TextReader file;
    ASSERT_TRUE(file.Open(m.files, m.Path("text.txt")).ok());
    ShowTextFile(p.io, file);
    EXPECT_EQ(m.fossil.sent, row.sent);
    EXPECT_FALSE(file.isOpen());
  }
}

}  // namespace
}  // namespace ringstay
