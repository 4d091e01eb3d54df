// A modem on line takes three '+' as its escape to command mode. While a caller is on
// line no three of them in a row leave the door, whatever sends them (a text, the echo
// of the caller's keys, the chat); what the caller typed and what the screen shows stay
// as they are. Commands to the modem itself, between the hang-up and the call-back, go
// out as configured.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/port.h"

namespace ringstay {
namespace {

using namespace std::string_literals;

class ModemEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
    p.settings.USERTIMEOUT = 60;
    p.port.Open();
  }

  // What `step` sent to the line.
  std::string SentBy(const std::function<void()>& step) {
    const size_t before = m.fossil.sent.size();
    step();
    return m.fossil.sent.substr(before);
  }

  FakeMachine m;
  Program p{m.machine};
};

TEST_F(ModemEscape, ANulGoesOutBeforeEveryThirdPlusInARow) {
  const struct {
    const char* source;
    std::function<void(Program&)> send;
    std::string sent;
    std::string shown;  // the operator's copy, never changed
  } rows[] = {
      {"a text", [](Program& q) { SendToCaller(q.io, "a+++b"); }, "a++\0+b"s, "a+++b"},
      {"a long run", [](Program& q) { SendToCaller(q.io, "++++++++"); }, "++\0++\0++\0++"s,
       "++++++++"},
      {"runs broken by other bytes", [](Program& q) { SendToCaller(q.io, "++a++ ++"); }, "++a++ ++",
       "++a++ ++"},
      {"a run across texts",
       [](Program& q) {
         SendToCaller(q.io, "x+");
         SendToCaller(q.io, "+");
         SendToCaller(q.io, "+y");
       },
       "x++\0+y"s, "x+++y"},
      {"the chat's sends to the modem", [](Program& q) { q.port.SendToModem("+++ATH0\r"); },
       "++\0+ATH0\r"s, ""},
      {"single characters",
       [](Program& q) {
         for (int i = 0; i < 4; ++i) q.port.TransmitChar('+');
       },
       "++\0++"s, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.source);
    SendToCaller(p.io, "\r\n");  // no run left over from the row before
    m.screen.ForgetShown();
    EXPECT_EQ(SentBy([&] { row.send(p); }), row.sent);
    EXPECT_EQ(m.screen.shown(), row.shown);
  }
}

TEST_F(ModemEscape, TheEchoOfTypedPlusesIsBrokenButTheLineKeepsThem) {
  m.fossil.pending = "+++ath0\r";
  std::string line;
  EXPECT_EQ(SentBy([&] { line = ReadLine(p.io); }), "++\0+ath0\r"s);
  EXPECT_EQ(line, "+++ATH0\r");
  EXPECT_EQ(m.screen.shown(), "+++ath0\r");
}

TEST_F(ModemEscape, CommandsToTheModemGoOutAsGivenUntilTheCallBackComesUp) {
  p.port.SetCallerOnLine(false);  // hung up for the call-back: the modem is in command mode
  EXPECT_EQ(SentBy([&] { p.port.SendToModem("+++ATZ\r"); }), "+++ATZ\r");
  p.port.SetCallerOnLine(true);  // the call-back came up: a caller is on line again
  EXPECT_EQ(SentBy([&] { SendToCaller(p.io, "+++"); }), "++\0+"s);
}

TEST_F(ModemEscape, ARefusedNulIsOfferedAgainBeforeThePlus) {
  SendToCaller(p.io, "++");
  m.fossil.refuseTransmits = 1;  // the NUL the guard offers first
  EXPECT_EQ(SentBy([&] { SendToCaller(p.io, "+"); }), "\0+"s);
}

}  // namespace
}  // namespace ringstay
