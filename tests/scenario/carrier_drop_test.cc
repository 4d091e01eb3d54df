// A caller who hangs up: the modem says "NO CARRIER" and is in command mode from then
// on, so whatever the door sent next would be taken as commands. A menu that holds a
// stored phone number of the caller's choosing ("ATDT1900...") would be dialled.
#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {

constexpr char kMenuPrompt[] = "<1,2,A,E>: ";

// The serial driver as a port server delivers a hang-up: the carrier report and the
// modem's words come in the same read, at the first look for input after `whenSent`.
class HangUpWithWords : public RequestListener {
 public:
  HangUpWithWords(FakeFossil& fossil, std::string whenSent)
      : fossil_(fossil), whenSent_(std::move(whenSent)) {
    fossil_.listeners.push_back(this);
  }
  void Before(const DriverRequest& request) override {
    if (!done_ && request.asked.function == FossilFunction::kPeek &&
        fossil_.sent.find(whenSent_) != std::string::npos) {
      done_ = true;
      fossil_.carrier = false;
      for (char ch : std::string("\r\nNO CARRIER\r\n"))
        fossil_.input.push_back(static_cast<uint8_t>(ch));
      sentAtHangUp = fossil_.sent.size();
    }
  }
  size_t sentAtHangUp = 0;

 private:
  FakeFossil& fossil_;
  std::string whenSent_;
  bool done_ = false;
};

TEST(CallerHangsUp, NothingMoreReachesTheModemOnceTheCarrierHasGone) {
  FakeMachine m;
  HangUpWithWords line(m.fossil, kMenuPrompt);
  Program p{m.machine};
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
