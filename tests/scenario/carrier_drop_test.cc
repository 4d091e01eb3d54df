// A caller who hangs up: the modem says "NO CARRIER" and is in command mode from then
// on, so whatever the door sent next would be taken as commands. A menu that holds a
// stored phone number of the caller's choosing ("ATDT1900...") would be dialled.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "fakes/scenario.h"

namespace ringstay {
namespace {

constexpr char kMenuPrompt[] = "<1,2,A,E>: ";

// The serial driver as a port server delivers a hang-up: the carrier report and the
// modem's words come in the same read, at the first look for input after `whenSent`.
class HangUpWithWords : public FossilDriver {
 public:
  HangUpWithWords(FakeFossil& inner, std::string whenSent)
      : inner_(inner), whenSent_(std::move(whenSent)) {}
  uint16_t Call(uint16_t request, uint16_t port) override {
    if (!done_ && (request >> 8) == 0x0C && inner_.sent.find(whenSent_) != std::string::npos) {
      done_ = true;
      inner_.carrier = false;
      for (char ch : std::string("\r\nNO CARRIER\r\n"))
        inner_.input.push_back(static_cast<uint8_t>(ch));
      sentAtHangUp = inner_.sent.size();
    }
    return inner_.Call(request, port);
  }
  std::string OpenFailureReason() const override { return inner_.OpenFailureReason(); }
  size_t sentAtHangUp = 0;

 private:
  FakeFossil& inner_;
  std::string whenSent_;
  bool done_ = false;
};

TEST(CallerHangsUp, NothingMoreReachesTheModemOnceTheCarrierHasGone) {
  FakeMachine m;
  HangUpWithWords line(m.fossil, kMenuPrompt);
  Machine machine{line,          m.clock, m.waiter, m.keyboard, m.screen,
                  m.environment, m.shell, m.files,  m.stop,     m.commands};
  Program p{machine};
  m.WriteFile("rg.cfg",
              "SYSOPNAME Sysop\r\nUSERTIMEOUT 60\r\nLOGPATH rg.log\r\n"
              "QUICKPHONE HOMEPHONE\r\nQUICKPHONE DATAPHONE\r\n");
  CallerSpec caller;
  caller.dataPhone = "ATDT19005550";
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(caller));

  EXPECT_EQ(ExitCodeOf([&] { RunProgram(p, ""); }), 9);

  ASSERT_GT(line.sentAtHangUp, 0u);
  EXPECT_EQ(m.fossil.sent.substr(line.sentAtHangUp), "") << "sent after the hang-up";
  EXPECT_NE(m.ReadFile("rg.log").find("Lost Carrier John Smith"), std::string::npos);
}

}  // namespace
}  // namespace ringstay
