// F1: the sysop chats with the caller and the interrupted step goes on where it was.
#include <gtest/gtest.h>

#include "console/sysop_keys.h"
#include "console_session.h"
#include "io/caller_input.h"
#include "io/caller_output.h"

namespace ringstay {
namespace {

// Presses F1 and lets the next poll run the entire chat, which returns when either side types ESC.
// The other side's typing is tied to the greeting, so it arrives only once the chat has begun. The
// tests compare the exact bytes sent to the modem and shown on the screen, then check that the
// interrupted step, its page and its time limit are as they should be.
constexpr char kGreeting[] = "\r\nHere's Pat Sysop\r\n";
constexpr char kClosing[] = "\f\r\n\r\nReturning you to Ringstay - Hit <ENTER> to continue!\r\n";
// This goes to the sysop's screen only, ahead of the greeting.
constexpr char kSysopHint[] = "\r\nPress <ESC> to exit chat mode!\r\n";

class ConsoleChat : public ::testing::Test, public ConsoleSession {};

TEST_F(ConsoleChat, BothSidesTypeUntilEscape) {
  struct Case {
    const char* name;
    std::string callerTypes;
    std::vector<uint16_t> sysopTypes;
    std::string modemGets;  // the echo between the greeting and the closing message
    // Differs from the modem's copy only at Enter, which moves the screen to a new line with CR LF
    // while the modem gets a bare CR.
    std::string sysopSees;
  } cases[] = {
      {"caller types two letters, Enter and ESC", "ab\r\x1b", {}, "ab\r\x1b", "ab\r\n\x1b"},
      {"sysop types ESC at once", "", {27}, "\x1b", "\x1b"},
      {"a backspace goes through unchanged", "ab\b\x1b", {}, "ab\b\x1b", "ab\b\x1b"},
      // All three arrive before the chat's next poll: none is lost, and the caller's
      // letters wait until the sysop's burst is through.
      {"three sysop keys at one poll", "xy\x1b", {'o', 'k', '\r'}, "ok\rxy\x1b", "ok\r\nxy\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleSession session;
    session.Direct();
    session.Start();
    session.Press(kKeyF1);
    session.CallerReplies(kGreeting, c.callerTypes, c.sysopTypes);
    // Taken after the start, so that only what the chat sends is compared.
    const size_t mark = session.m.fossil.sent.size();
    session.m.screen.ForgetShown();
    session.p.io.poll.Poll();
    EXPECT_EQ(session.SentSince(mark), kGreeting + c.modemGets + kClosing);
    EXPECT_EQ(session.m.screen.shown(),
              kSysopHint + std::string(kGreeting) + c.sysopSees + kClosing);
  }
}

TEST_F(ConsoleChat, DirectPageZeroComesBackExactly) {
  Direct();
  Start();
  SendToCaller(p.io, "Enter your password: ");
  // The snapshot is taken with the prompt already on the page, so the comparison also covers text
  // the caller was still answering.
  const PageSnapshot before(m.screen, 0);
  Press(kKeyF1);
  CallerReplies(kGreeting, "hello\x1b");
  p.io.poll.Poll();
  EXPECT_EQ(m.screen.video.activePage, 0);
  EXPECT_TRUE(PageSnapshot(m.screen, 0) == before);
  EXPECT_EQ(m.screen.windowTop(), 5);
  EXPECT_EQ(m.screen.windowBottom(), 23);
  // The chat itself was on page 1, cleared by the closing form feed.
  EXPECT_NE(m.screen.PageText(1).find("Returning you to Ringstay"), std::string::npos);
  EXPECT_EQ(m.screen.PageText(1).find("Enter your password"), std::string::npos);
}

TEST_F(ConsoleChat, DuringPasswordChatIsInClearAndTimeLimitStartsAfresh) {
  // One second is about 18 ticks and the chat takes at least 40, so the read would time out if
  // chat time counted.
  p.settings.USERTIMEOUT = 1;
  Start();
  Press(kKeyF1);
  // The chat lasts longer than the limit: forty characters, one tick each at least.
  CallerReplies(kGreeting, std::string(40, 'x') + "\x1b");
  // Tied to the end of the closing message, so that the password is typed into the resumed read
  // and not into the chat.
  CallerReplies("continue!\r\n", "pw\r");
  const size_t mark = m.fossil.sent.size();

  EXPECT_EQ(ReadLine(p.io, Echo::kMasked), "PW\r");  // no time-out: the clock restarted

  // The chat letters go out in clear although a masked read is in progress; the three stars are p,
  // w and Enter.
  EXPECT_EQ(SentSince(mark), kGreeting + std::string(40, 'x') + "\x1b" + kClosing + "***");
  const std::string shown = m.screen.shown();
  EXPECT_NE(shown.find(kSysopHint), std::string::npos);
  EXPECT_NE(shown.find(std::string(40, 'x') + "\x1b"), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 3), "***");
}

TEST_F(ConsoleChat, LocalCallerTalksToHimself) {
  Start(0);
  Press(kKeyF1);
  const uint32_t pressed = m.clock.Ticks();
  m.screen.ForgetShown();
  p.io.poll.Poll();
  EXPECT_EQ(m.screen.shown(), "\r\nTalking to yourself again??\r\n");
  // The pause is 18 ticks, about a second, with two more allowed for the polling.
  EXPECT_GE(TicksBetween(pressed, m.clock.Ticks()), 18u);
  EXPECT_LE(TicksBetween(pressed, m.clock.Ticks()), 20u);
  EXPECT_EQ(m.fossil.sent, "");
  EXPECT_EQ(m.screen.video.activePage, 0);
  // Page 1 is still blank, so no chat page was opened for a local caller.
  EXPECT_EQ(m.screen.PageText(1), std::string(24, '\n'));
}

TEST_F(ConsoleChat, LocalKeyCutsThePauseShortAndIsStillRead) {
  Start(0);
  Press(kKeyF1);
  // The keys are already waiting when the pause begins. They end it early and must then still
  // reach ReadLine.
  m.keys.Type("ok\r");
  const uint32_t pressed = m.clock.Ticks();
  EXPECT_EQ(ReadLine(p.io), "OK\r");
  EXPECT_LT(TicksBetween(pressed, m.clock.Ticks()), 18u);
  EXPECT_NE(m.screen.shown().find("Talking to yourself again??"), std::string::npos);
}

TEST_F(ConsoleChat, CarrierLostEndsTheRunOnThePage) {
  Direct();
  Start();
  Press(kKeyF1);
  m.fossil.script.push_back(FakeFossil::Reaction{kGreeting, "", {}, true, false});
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 9);
  // The run ends inside the chat, so page 0 is not brought back.
  EXPECT_EQ(m.screen.video.activePage, 1);
  EXPECT_NE(m.screen.shown().find("Carrier Lost... Aborting."), std::string::npos);
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(ConsoleChat, HotKeyDuringChatIsTakenAfterIt) {
  Start();
  Press(kKeyF1);
  Press(kKeyF10);
  CallerReplies(kGreeting, "\x1b");
  // F10 was pressed before the chat began, yet it must neither break into it nor get lost; the
  // second poll below acts on it and ends the run with 14.
  p.io.poll.Poll();  // the chat, with F10 waiting
  const std::string afterChat = m.fossil.sent;
  EXPECT_EQ(afterChat.find("SYS ERROR"), std::string::npos);
  EXPECT_EQ(afterChat.substr(afterChat.size() - std::string(kClosing).size()), kClosing);
  EXPECT_EQ(EndCode([&] { p.io.poll.Poll(); }), 14);
  // The search starts behind the chat's output, so the message must come from the second poll.
  EXPECT_NE(m.fossil.sent.find("SYS ERROR", afterChat.size()), std::string::npos);
}

}  // namespace
}  // namespace ringstay
