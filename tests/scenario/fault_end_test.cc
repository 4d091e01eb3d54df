// Whole runs that end by fault, with either display: the reason (the file or device,
// the operation, the system's words) stays on the sysop's screen, goes with the end for
// standard error, and is in the log.
#include <gtest/gtest.h>

#include <csignal>

#include "app/startup.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {

constexpr char kMenu[] = "<1,A,E>: ";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct FaultRun {
  const char* what;
  std::string config;  // added to the base
  std::function<void(Scenario&)> setUp;
  int code;
  // The reason's lines as the end carries them; <dir> stands for the run's folder.
  std::vector<std::string> reason;
  std::string logged;  // the abort's "ERROR: " entry
};

std::string InFolder(std::string text, const Scenario& s) {
  const size_t at = text.find("<dir>");
  if (at != std::string::npos) text.replace(at, 5, s.m.dir);
  return text;
}

TEST(FaultEnd, TheReasonStaysOnTheScreenGoesWithTheEndAndIsLogged) {
  const FaultRun runs[] = {
      {"missing record",
       "EXITINFOPATH gone.bbs\n",
       nullptr,
       1,
       {"Could not open gone.bbs - aborting run.",
        "<dir>/gone.bbs: open: No such file or directory"},
       "ERROR: gone.bbs - <dir>/gone.bbs: open: No such file or directory"},
      {"absent device",
       "",
       [](Scenario& s) {
         s.m.fossil.openResult = 0;
         s.m.fossil.openFailure = "/dev/ttyUSB0: No such file or directory";
       },
       6,
       {"Ringstay could not Initialize FOSSIL driver.", "/dev/ttyUSB0: No such file or directory"},
       "ERROR: NO FOSSIL - /dev/ttyUSB0: No such file or directory"},
      {"directory in a missing folder",
       "USERDIR nofolder/userdir.dat\n",
       [](Scenario& s) { s.m.fossil.When(kMenu, "1\r"); },
       1,
       {"<dir>/nofolder/userdir.dat: open: No such file or directory"},
       "ERROR: nofolder/userdir.dat - <dir>/nofolder/userdir.dat: open: No such file or "
       "directory"},
      {"Ctrl-C at the menu",
       "",
       [](Scenario& s) {
         s.m.waiter.onWait = [&s] {
           if (Contains(s.m.fossil.sent, kMenu)) {
             s.m.stop.signal = SIGINT;
             s.m.stop.raised = 1;
           }
         };
       },
       2,
       {"Ended at the console (SIGINT)."},
       "ERROR: Ended at the console (SIGINT)"},
  };
  for (const char* display : {"DIRECT", "PLAIN"}) {
    for (const FaultRun& run : runs) {
      SCOPED_TRACE(std::string(display) + ": " + run.what);
      Scenario s;
      s.Caller(CallerSpec{});
      s.Config("SYSOPNAME Jim\nQUICKPHONE HOMEPHONE\nUSERTIMEOUT 60\nLOGPATH rg.log\nDISPLAY " +
               std::string(display) + "\n" + run.config);
      if (run.setUp) run.setUp(s);
      const RunEnded end = EndOf([&] { RunProgram(s.p, ""); });
      EXPECT_EQ(end.code, run.code);

      std::vector<std::string> reason;
      for (const std::string& line : run.reason) reason.push_back(InFolder(line, s));
      EXPECT_EQ(end.reason, reason);
      // Each line stands on a row of its own, inside the text window with DIRECT.
      const int first = std::string(display) == "DIRECT" ? 5 : 1;
      const int last = std::string(display) == "DIRECT" ? 23 : 25;
      for (const std::string& line : reason) {
        bool shown = false;
        for (int row = first; row <= last; ++row) {
          shown = shown || s.m.screen.video.RowText(0, row).rfind(line, 0) == 0;
        }
        EXPECT_TRUE(shown) << line << "\n" << s.m.screen.PageText(0);
      }
      if (std::string(display) == "DIRECT") {
        EXPECT_EQ(s.m.screen.video.RowText(0, 3).substr(1, 22), " RemoteAccess Version ")
            << "the banner stands";
      }
      EXPECT_TRUE(Contains(s.File("rg.log"), "RGST " + InFolder(run.logged, s) + "\r\n"))
          << s.File("rg.log");
    }
  }
}

// The BBS that ends the door takes its screen back at once: an ordinary end.
TEST(FaultEnd, TheBbssStopIsAnOrdinaryEnd) {
  Scenario s;
  s.Caller(CallerSpec{});
  s.Config("SYSOPNAME Jim\nQUICKPHONE HOMEPHONE\nUSERTIMEOUT 60\nDISPLAY DIRECT\n");
  s.m.waiter.onWait = [&s] {
    if (Contains(s.m.fossil.sent, kMenu)) {
      s.m.stop.signal = SIGTERM;
      s.m.stop.raised = 1;
    }
  };
  const RunEnded end = EndOf([&] { RunProgram(s.p, ""); });
  EXPECT_EQ(end.code, 2);
  EXPECT_TRUE(end.reason.empty());
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(s.m.screen.video.RowText(0, row), std::string(80, ' ')) << row;
  }
}

// "ringstay nonexist.cfg": the name as the BBS gave it, and why.
TEST(FaultEnd, AMissingConfigurationIsNamedAsGiven) {
  Scenario s;
  const RunEnded end = EndOf([&] { RunProgram(s.p, "nonexist.cfg"); });
  EXPECT_EQ(end.code, 1);
  EXPECT_EQ(end.reason, (std::vector<std::string>{
                            "Could not open nonexist.cfg - aborting run.",
                            s.m.Path("nonexist.cfg") + ": open: No such file or directory"}));
  EXPECT_EQ(s.CallerSaw(), "");
}

}  // namespace
}  // namespace ringstay
