// The call-back and the outcome driven on their own: a caller who has passed the
// number checks, a scripted modem that drops carrier when DTR falls, and helpers to
// script the far end's answers to each dial and each password prompt.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "app/session.h"
#include "fakes/fake_machine.h"
#include "fakes/timed_fossil.h"
#include "fixtures/scenario.h"
#include "io/port.h"
#include "io/run_end.h"
#include "modem/call_back.h"

namespace ringstay {

inline constexpr char kDialCommand[] = "ATDT5551234\r\n";
inline constexpr char kPasswordPrompt[] = "Please enter your password carefully: ";

// A fresh program and machine for one run; table tests build one per row.
class CallBackRig {
 public:
  CallBackRig() {
    Settings& s = p.settings;
    s.USERTIMEOUT = 60;
    s.MODEMTIMEOUT = 30;
    s.MAXATTEMPTS = 3;
    s.WAITTIME = 2;
    s.DIALPREFIX = "ATDT";
    s.MODEMRESET = "ATZ\r";
    s.MODEMINIT = "ATE0\r";
    s.SLOWMODEM = SlowModem::kOff;
    s.OFFHOOK = "ATH1\r";
    s.ONHOOK = "ATH0\r";
    s.SYSNAME1 = "The Test Board";
    s.SYSNAME2 = "Springfield Node 1";
    s.VALIDGOODBYE = "valid.txt";
    s.INVALIDGOODBYE = "invalid.txt";
    m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    m.WriteFile("invalid.txt", "That was not your password.\r\n");
    p.record = RecordOf(ExitInfoBytes(caller));
    p.number.chosenNumber = "5551234";
    p.number.dialNumber = "5551234";
    p.start.lineParameters = 0xA3;
    p.console.bannerLine1 = "The Test Board - running Ringstay";
    m.fossil.dtrDropsCarrier = true;
    m.fossil.When("Press <ENTER>.", "\r");  // the caller's go-ahead
  }

  void Logging() {
    p.settings.LOGPATH = "rg.log";
    p.settings.loggingOn = true;
  }
  void Direct() {
    p.settings.DISPLAY = Display::kDirect;
    m.screen.SetTextWindow(5, 23);
    m.screen.cursor() = Cursor{5, 1, true};
  }
  void Local() {
    caller.baud = 0;
    p.record = RecordOf(ExitInfoBytes(caller));
  }

  // The far end's reply to the next dial command; `answered` raises the carrier.
  void OnDial(const std::string& reply, bool answered = false) {
    m.fossil.script.push_back(FakeFossil::Reaction{kDialCommand, reply, {}, false, answered});
  }
  void OnPasswordPrompt(const std::string& typed) { m.fossil.When(kPasswordPrompt, typed); }

  // Opens the port and runs the call-back and the outcome; returns the exit code.
  int RunToEnd() {
    p.port.Open();
    return ExitCodeOf([&] {
      session.CallBack();
      session.Conclude();
    });
  }
  // Only the call-back: false when it ended the run instead of returning.
  bool RunDialling() {
    p.port.Open();
    try {
      session.CallBack();
    } catch (const RunEnded& end) {
      endCode = end.code;
      return false;
    }
    return true;
  }

  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  std::string CallerSaw() const { return m.fossil.sent; }
  std::string OperatorSaw() const { return m.screen.shown(); }

  CallerSpec caller;
  FakeMachine m;
  TimedFossil timed{m.fossil, m.clock};  // notes when each request of its driver came
  Program p{m.machine};
  Session session{p};
  int endCode = -1;
};

class CallBackTest : public ::testing::Test, public CallBackRig {};

}  // namespace ringstay
