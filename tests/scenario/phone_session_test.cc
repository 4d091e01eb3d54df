// The number steps inside a whole run: configuration file, caller record and start-up
// as the BBS would provide them, and the local console.
#include <gtest/gtest.h>

#include "fixtures/scenario.h"
#include "phone/number_files.h"
#include "phone/number_menu.h"
#include "record/bad_number_list.h"
#include "scenario/phone_run.h"

namespace ringstay {
namespace {

TEST(PhoneSession, ConfiguredRunRefusedForLongDistance) {
  Scenario s;
  s.Caller(CallerSpec{});
  s.Config(
      "SYSOPNAME Jim\nLOGPATH rg.log\nUSERTIMEOUT 60\nQUICKPHONE dataphone\n"
      "QUICKPHONE HOMEPHONE\nUSERDIR users.dat\nBADNUMBER badnum.txt\nAREACODE 555\n"
      "YOURCITYST Springfield\nLONGDISTANCE NOLDCALL\nLDGOODBYE ld.txt\n");
  s.m.WriteFile("ld.txt", "Sorry.\r\n");
  s.m.fossil.When("Select a Phone Number or Option: <1,2,A,E>: ", "1\r");
  s.m.fossil.When(kLongDistanceQuestion, "Y\r");

  EXPECT_EQ(7, s.Run());
  EXPECT_NE(std::string::npos, s.CallerSaw().find("\r\n<1> 5551234567\r\n<2> 5559876543\r\n"));
  EXPECT_NE(std::string::npos, s.CallerSaw().find("Y\r\r\nSorry.\r\n"));
  EXPECT_EQ(BadNumberHeaderLine() + "\r\n", s.File("badnum.txt"));
  EXPECT_EQ("", s.File("users.dat"));
  EXPECT_NE(std::string::npos,
            s.File("rg.log").find(" RGST Long Distance - John Smith at 11234567\r\n"));
  EXPECT_FALSE(s.m.fossil.isOpen);
}

TEST_F(PhoneRun, DirectDisplayShowsTheNumberOnTheStatusLine) {
  p.settings.DISPLAY = Display::kDirect;
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  EXPECT_NE(std::string::npos, m.screen.PageText(0).find("Phone:5551234567"));
}

TEST_F(PhoneRun, LocalModeReadsTheKeyboard) {
  CallerSpec caller;
  caller.baud = 0;
  SetCaller(caller);
  p.settings.USERTIMEOUT = 0;  // no time limit at the console
  m.fossil.isOpen = false;
  m.keys.Type("1\rN\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ("5551234567", p.number.chosenNumber);
  EXPECT_EQ("5551234567", p.number.dialNumber);  // no area codes configured
}

}  // namespace
}  // namespace ringstay
