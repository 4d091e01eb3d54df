// Whole runs from the command line to the exit code, the caller answering every
// prompt and the modem answering the call-back.
#include <gtest/gtest.h>

#include "fakes/test_config.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {


// The caller's data phone 555-123-4567 is local: the own area code is cut.
constexpr char kDial[] = "ATDT1234567\r\n";

class CallBackSession : public ::testing::Test {
 protected:
  CallBackSession() {
    s.Config(TestConfig({"PORT 0"}));
    s.Caller(CallerSpec{});
    s.m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    s.m.WriteFile("invalid.txt", "Goodbye.\r\n");
    s.m.fossil.dtrDropsCarrier = true;
    s.m.fossil.When("<1,A,E>: ", "1\r").When("<Y/N>", "n\r").When("Press <ENTER>.", "\r");
  }
  void OnDial(const std::string& reply, bool answered = false) {
    s.m.fossil.script.push_back(FakeFossil::Reaction{kDial, reply, {}, false, answered});
  }

  Scenario s;
};

// The busy answer uses up the first of three attempts, and the second one connects.
TEST_F(CallBackSession, AnsweredCallBackWithTheRightPasswordValidates) {
  OnDial("\r\nBUSY\r\n");
  OnDial("\r\nCONNECT 2400\r\n", true);
  s.m.fossil.When("carefully: ", "secret\r");

  EXPECT_EQ(s.Run(), 0);
  const std::string directory = s.File("users.dir");
  ASSERT_EQ(directory.size(), 60u);
  // The directory keeps the area code, 10 digits and 2 spaces, although the number dialled and
  // logged is the shortened 1234567.
  EXPECT_EQ(directory.substr(0, 12), "5551234567  ");
  EXPECT_EQ(RecordOf(s.File("exitinfo.bbs")).securityLevel(), 50);
  EXPECT_NE(s.File("rg.log").find(" RGST User Validated - John Smith at 1234567\r\n"),
            std::string::npos);
  EXPECT_NE(s.OperatorSaw().find("Attempt # 2 "), std::string::npos);
  EXPECT_NE(s.CallerSaw().find("\r\nWelcome aboard.\r\n"), std::string::npos);
}

TEST_F(CallBackSession, UnansweredCallBackIsNoConnection) {
  // One busy answer for each of the three attempts that MAXATTEMPTS allows.
  for (int i = 0; i < 3; ++i) OnDial("\r\nBUSY\r\n");

  EXPECT_EQ(s.Run(), 2);
  EXPECT_EQ(s.File("users.dir"), "");
  EXPECT_EQ(RecordOf(s.File("exitinfo.bbs")).securityLevel(), 10);
  EXPECT_NE(s.File("rg.log").find(" RGST NO CONNECT - John Smith at 1234567\r\n"),
            std::string::npos);
}

TEST_F(CallBackSession, VoiceAnswerLocksTheNumberOutForTheNextRun) {
  OnDial("\r\nVOICE\r\n");
  EXPECT_EQ(s.Run(), 10);
  const std::string bad = s.File("badnums.txt");
  // The last 12 bytes are the 10 digits with CR and LF; a shorter file would make the subtraction
  // below wrap around.
  ASSERT_GE(bad.size(), 12u);
  // The header line written by this run's check, then the number.
  EXPECT_EQ(bad.substr(bad.size() - 12), "5551234567\r\n");
  EXPECT_EQ(bad.find("%%% Ringstay "), 0u);

  // The same caller tries again: refused before anything is dialled.
  Scenario again;
  // The second run has a machine of its own, so the configuration and the list of bad numbers are
  // all it takes over from the first.
  again.m.WriteFile("rg.cfg", s.File("rg.cfg"));
  again.m.WriteFile("badnums.txt", bad);
  again.Caller(CallerSpec{});
  // Only the choice of number needs a reply, since the refusal comes straight after it.
  again.m.fossil.When("<1,A,E>: ", "1\r");
  EXPECT_EQ(again.Run(), 11);
  EXPECT_EQ(again.CallerSaw().find("ATDT"), std::string::npos);
}

}  // namespace
}  // namespace ringstay
