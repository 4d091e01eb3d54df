// A caller who hangs up on a port server's line: the modem's own CR LF "NO CARRIER" CR LF
// reaches the door before the server's carrier report, which the fake driver here never
// sends. The door looks past every CR for those words; what else follows is typed.
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_machine.h"
#include "fixtures/callback_fixture.h"
#include "fixtures/scenario.h"
#include "io/caller_input.h"
#include "io/port.h"

namespace ringstay {
namespace {

constexpr char kPortServer[] = "rfc2217://127.0.0.1:7000";
constexpr char kWords[] = "\r\nNO CARRIER\r\n";

class ModemWords : public ::testing::Test {
 protected:
  void SetUp() override {
    p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
    p.settings.USERTIMEOUT = 60;
    p.settings.LOGPATH = "rg.log";
    p.settings.loggingOn = true;
    p.settings.DEVICE = kPortServer;
    p.port.Open();
  }

  // What the line holds for the next reads, taken through the port.
  std::string Unread() {
    std::string unread;
    while (p.port.PeekChar()) unread += static_cast<char>(p.port.ReceiveChar());
    return unread;
  }

  FakeMachine m;
  Program p{m.machine};
};

TEST_F(ModemWords, TheWordsEndTheRunAsALostCarrierWithNothingMoreSent) {
  m.fossil.pending = kWords;
  const size_t sentBefore = m.fossil.sent.size();
  EXPECT_EQ(ExitCodeOf([&] { ReadLine(p.io); }), 9);
  EXPECT_EQ(m.fossil.sent.substr(sentBefore), "") << "not even the CR's echo";
  EXPECT_NE(m.ReadFile("rg.log").find("! 05 Mar 14:03:22 RGST Lost Carrier John Smith\r\n"),
            std::string::npos);
  EXPECT_EQ(m.fossil.dtrChanges, (std::vector<bool>{false, true})) << "hung up as usual";
}

TEST_F(ModemWords, WhatElseFollowsACrIsReadAfterItInOrder) {
  const struct {
    std::string typed;
    std::string after;
  } rows[] = {
      {"\r", ""},                                      // a plain Enter
      {"\r\n", "\n"},                                  // a terminal that sends CR LF
      {"\rabc", "abc"},                                // typed on at once
      {"\r\nNO CARRIEx", "\nNO CARRIEx"},              // all but the last letters of the words
      {"\r\nNO CARRIER\n\r\n", "\nNO CARRIER\n\r\n"},  // the words' end not as the modem's
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    m.fossil.input.clear();
    m.fossil.pending = row.typed;
    EXPECT_EQ(ReadLine(p.io), "\r");
    EXPECT_EQ(Unread(), row.after);
  }
}

TEST_F(ModemWords, TheLookAheadLastsAsLongAsTheWordsTakeOnTheWire) {
  const struct {
    const char* what;
    int16_t baud;
    uint8_t lineParameters;  // 0: not set by a call-back
    double seconds;
  } rows[] = {
      {"before the call-back, the caller's rate", 2400, 0, 14 * 10 / 2400.0 + 0.020},
      {"the rate the call-back set", 2400, 0xE3, 14 * 10 / 9600.0 + 0.020},
      {"a rate the line-parameter byte leaves alone", 14400, 0, 14 * 10 / 14400.0 + 0.020},
      {"a rate below any modem's", 110, 0, 14 * 10 / 300.0 + 0.020},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeMachine machine;
    Program run{machine.machine};
    CallerSpec caller;
    caller.baud = row.baud;
    run.record = RecordOf(ExitInfoBytes(caller));
    run.settings.DEVICE = kPortServer;
    run.port.Open();
    if (row.lineParameters != 0) run.port.SetLineParameters(row.lineParameters);
    machine.fossil.input.push_back('x');
    CheckModemWords(run.io, '\r');
    ASSERT_EQ(machine.waiter.pausesFor.size(), 1u);
    EXPECT_DOUBLE_EQ(machine.waiter.pausesFor[0], row.seconds);
  }
}

TEST_F(ModemWords, OnlyACrFromAPortServersLineWithACallerOnLineIsLookedPast) {
  const struct {
    const char* what;
    std::string device;
    bool callerOnLine;
    int16_t baud;
    uint8_t received;
  } rows[] = {
      {"a serial device", "/dev/ttyS0", true, 2400, '\r'},
      {"no caller on line (the dial)", kPortServer, false, 2400, '\r'},
      {"local mode", kPortServer, true, 0, '\r'},
      {"another key", kPortServer, true, 2400, 'x'},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FakeMachine machine;
    Program run{machine.machine};
    CallerSpec caller;
    caller.baud = row.baud;
    run.record = RecordOf(ExitInfoBytes(caller));
    run.settings.DEVICE = row.device;
    run.port.Open();
    run.port.SetCallerOnLine(row.callerOnLine);
    for (char ch : std::string(kWords).substr(1)) machine.fossil.input.push_back(ch);
    EXPECT_EQ(ExitCodeOf([&] { CheckModemWords(run.io, row.received); }), -1);
    EXPECT_TRUE(machine.waiter.pausesFor.empty());
    EXPECT_EQ(machine.fossil.input.size(), 13u) << "nothing taken";
  }
}

TEST(ModemWordsAfterTheCallBack, AHangUpAtThePasswordIsALostCarrierNotAWrongPassword) {
  CallBackRig run;
  run.Logging();
  run.p.settings.DEVICE = kPortServer;
  run.p.settings.MAXATTEMPTS = 1;
  run.OnDial("\r\nCONNECT 2400\r\n", true);
  run.OnPasswordPrompt(kWords);
  EXPECT_EQ(run.RunToEnd(), 9);
  const std::string sent = run.CallerSaw();
  EXPECT_EQ(sent.substr(sent.size() - std::string(kPasswordPrompt).size()), kPasswordPrompt)
      << "nothing reached the modem after the prompt";
  const std::string log = run.m.ReadFile("rg.log");
  EXPECT_NE(log.find("RGST Lost Carrier John Smith at 5551234\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("User NOT Validated"), std::string::npos);
}

}  // namespace
}  // namespace ringstay
