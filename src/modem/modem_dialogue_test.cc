// The modem's reset and initialisation timeline, and what each kind of modem answer
// does to one wait for a connection.
#include "modem/modem_dialogue.h"

#include <gtest/gtest.h>

#include "fixtures/callback_fixture.h"
#include "fixtures/setting_line.h"

namespace ringstay {
namespace {

// Each character sent shown as itself (a CR as "|"), each purge as "#", and each
// advance of the clock between two of them as "+ticks".
std::string Timeline(const TimedFossil& t, size_t from, uint32_t startTick) {
  std::string line;
  uint32_t last = startTick;
  for (size_t i = from; i < t.stamps.size(); ++i) {
    const TimedFossil::Stamp& s = t.stamps[i];
    const bool purge = s.asked == kPurgeInput;
    if (s.asked.function != FossilFunction::kSend && !purge) continue;
    if (!line.empty()) line += ' ';
    if (s.tick != last) line += "+" + std::to_string(s.tick - last) + " ";
    last = s.tick;
    const char ch = static_cast<char>(s.asked.argument);
    line += purge ? '#' : ch == '\r' ? '|' : ch;
  }
  return line;
}

TEST(ResetAndInitModem, SendsResetAndInitWithTheirPauses) {
  struct Case {
    const char* reset;
    const char* slowModem;
    const char* init;
    const char* timeline;
  };
  const Case cases[] = {
      {"ATZ\r", "OFF", "AT&F\r", "A T Z | +18 # A T & F | +18 #"},
      {"NOATZ", "OFF", "AT&F\r", "A T & F | +18 #"},
      // Paced: seven single sends three ticks apart, the purge right after the last
      // pause.
      {"NOATZ", "", "ATM1L2\r", "A +3 T +3 M +3 1 +3 L +3 2 +3 | +3 #"},
      {"NOATZ", "YES", "AT\r", "A +3 T +3 | +3 #"},
      {"", "OFF", "", "+18 # +18 #"},  // absent strings send nothing, the pauses stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeline);
    CallBackRig run;
    run.p.settings.MODEMRESET = c.reset;
    ApplySettingLine(run.p.settings, std::string("SLOWMODEM ") + c.slowModem);
    run.p.settings.MODEMINIT = c.init;
    run.p.port.Open();
    const size_t from = run.timed.stamps.size();
    const uint32_t startTick = run.m.clock.ticks;
    ResetAndInitModem(run.p.io);
    EXPECT_EQ(Timeline(run.timed, from, startTick), c.timeline);
  }
}

// One wait after a dial, with `reply` arriving from the modem as it starts.
class WaitForConnectionTest : public CallBackTest {
 protected:
  void Wait(const std::string& reply, bool carrier) {
    p.settings.MODEMTIMEOUT = 10;
    p.port.Open();
    m.fossil.carrier = carrier;
    m.fossil.pending = reply;
    p.callBack.attempts = 1;
    start = m.clock.ticks;
    WaitForConnection(p.io, p.callBack);
    waited = m.clock.ticks - start;
  }
  uint32_t start = 0;
  uint32_t waited = 0;
};

constexpr uint32_t kTimeoutTicks = 183;  // the first whole tick past 10 seconds

TEST_F(WaitForConnectionTest, BusyEndsTheAttemptAtOnce) {
  Wait("\r\nbusy\r\n", false);
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_EQ(p.callBack.attempts, 1);
  EXPECT_EQ(OperatorSaw(), "\r\nBUSY\r\n");  // upper-cased, the modem's own line ends
  EXPECT_LT(waited, 18u);
}

TEST_F(WaitForConnectionTest, NoDialToneUncountsTheAttemptAndWaitsOn) {
  Wait("\r\nNO DIAL TONE\r\n", false);
  EXPECT_EQ(p.callBack.attempts, 0);
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_GE(waited, kTimeoutTicks);
}

TEST_F(WaitForConnectionTest, NoDialToneAndBusyInOneChunkDoBoth) {
  Wait("\r\nNO DIAL TONE\r\nBUSY\r\n", false);
  EXPECT_EQ(p.callBack.attempts, 0);
  EXPECT_LT(waited, 36u);
}

TEST(WaitForConnection, RepliesSecondsApartAreSeparateChunks) {
  struct Case {
    const char* first;
    const char* second;
    int16_t attemptsAfter;
    bool endedEarly;
  };
  const Case cases[] = {
      // However often the modem repeats it, one dial is uncounted once.
      {"\r\nNO DIAL TONE\r\n", "\r\nNO DIAL TONE\r\n", 0, false},
      {"\r\nNO DIAL TONE\r\n", "\r\nBUSY\r\n", 0, true},
      {"\r\nBU", "SY\r\n", 1, false},  // a word split across chunks is not seen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + c.second);
    CallBackRig run;
    run.p.settings.MODEMTIMEOUT = 10;
    run.p.port.Open();
    run.m.fossil.carrier = false;
    run.p.callBack.attempts = 1;
    const uint32_t begin = run.m.clock.ticks;
    run.timed.ArriveAt(begin + 1, c.first);
    run.timed.ArriveAt(begin + 60, c.second);
    WaitForConnection(run.p.io, run.p.callBack);
    EXPECT_EQ(run.p.callBack.attempts, c.attemptsAfter);
    EXPECT_EQ(run.OperatorSaw(), std::string(c.first) + c.second);
    EXPECT_EQ(run.m.clock.ticks - begin < kTimeoutTicks, c.endedEarly);
  }
}

TEST(WaitForConnection, CarrierAloneDecidesTheConnection) {
  struct Case {
    const char* reply;
    bool carrier;
    bool connected;
  };
  const Case cases[] = {
      {"\r\nCONNECT 2400\r\n", false, false},  // words without carrier are only shown
      {"", true, true},                        // carrier with nothing said
      {"\r\nNO CARRIER\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    SCOPED_TRACE(c.carrier);
    CallBackRig run;
    run.p.settings.MODEMTIMEOUT = 10;
    run.p.port.Open();
    run.m.fossil.carrier = c.carrier;
    run.m.fossil.pending = c.reply;
    const uint32_t begin = run.m.clock.ticks;
    WaitForConnection(run.p.io, run.p.callBack);
    const uint32_t waited = run.m.clock.ticks - begin;
    EXPECT_EQ(run.p.callBack.connected, c.connected);
    EXPECT_EQ(run.OperatorSaw(), c.reply);
    if (c.connected) {
      // Two seconds for the modems to settle, after at most the reply's characters.
      EXPECT_GE(waited, 36u);
      EXPECT_LT(waited, 36u + 18u);
    } else {
      EXPECT_GE(waited, kTimeoutTicks);
      EXPECT_LT(waited, kTimeoutTicks + 2);
    }
  }
}

TEST_F(WaitForConnectionTest, VoiceWithoutBadNumberFileIsJustText) {
  Wait("\r\nVOICE\r\n", false);
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_GE(waited, kTimeoutTicks);
  EXPECT_EQ(OperatorSaw(), "\r\nVOICE\r\n");
}

TEST_F(WaitForConnectionTest, ModemThatNeverFallsSilentStillTimesOut) {
  Wait(std::string(5000, 'x'), false);  // about five minutes of characters
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_GE(waited, kTimeoutTicks);
  EXPECT_LT(waited, kTimeoutTicks + 300);
}

TEST_F(WaitForConnectionTest, ZeroTimeoutGivesUpAfterTheFirstTick) {
  p.settings.MODEMTIMEOUT = 0;
  p.port.Open();
  m.fossil.carrier = false;
  const uint32_t begin = m.clock.ticks;
  WaitForConnection(p.io, p.callBack);
  EXPECT_FALSE(p.callBack.connected);
  EXPECT_EQ(m.clock.ticks - begin, 1u);
}

}  // namespace
}  // namespace ringstay
