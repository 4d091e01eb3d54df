// Start-up's refusal of a caller record that holds no password.
#include "app/startup.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"
#include "io/port.h"

namespace ringstay {
namespace {

TEST(Password, ARecordWithoutOneEndsTheRunBeforeAnythingIsDialled) {
  FakeMachine m;
  Program p{m.machine};
  p.settings.LOGPATH = "rg.log";
  p.settings.loggingOn = true;
  p.settings.EXITINFOPATH = "node1/exitinfo.bbs";
  p.record = RecordOf(ExitInfoBytes(CallerSpec{}, RecordLayout::kQuickBbs));
  p.port.Open();
  EXPECT_EQ(ExitCodeOf([&] { RequireKnownPassword(p.io); }), 1);
  const std::string reason = "EXITINFO.BBS holds no password for this caller";
  EXPECT_NE(m.screen.shown().find("\r\nnode1/exitinfo.bbs: " + reason + "\r\n"), std::string::npos)
      << m.screen.shown();
  EXPECT_NE(m.fossil.sent.find("Ringstay is aborting... Please notify the Sysop."),
            std::string::npos);
  const std::string log = m.ReadFile("rg.log");
  EXPECT_NE(log.find("RGST ABORTED - John Smith\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("RGST ERROR: node1/exitinfo.bbs: " + reason + "\r\n"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace ringstay
