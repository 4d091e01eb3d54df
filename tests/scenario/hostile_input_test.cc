// A caller who types terminal escape sequences and control bytes at the prompts: the
// operator's screen holds them as glyphs and its headless text cannot steer a terminal,
// the log shows them in caret form on the entry's own line, and an edited number stays
// inside its field of the caller record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/log_entries.h"
#include "fixtures/scenario.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/keyboard.h"

namespace ringstay {
namespace {

using namespace std::string_literals;

// Clears the screen and retitles the window on a terminal that obeys them.
const std::string kClearAndRetitle = "\x1b[2J\x1b]0;pwned\x07";
const std::string kRed = "\x1b[31m";

constexpr char kMenuPrompt[] = "<1,A,E>: ";
constexpr char kDial[] = "ATDT1234567\r\n";

std::string Config(const std::string& display) {
  return "SYSOPNAME Sysop\n"
         "SYSNAME1 The Test Board\n"
         "SYSNAME2 Springfield Node 1\n"
         "MAXATTEMPTS 1\n"
         "MODEMTIMEOUT 30\n"
         "USERTIMEOUT 60\n"
         "DIALPREFIX ATDT\n"
         "SLOWMODEM OFF\n"
         "QUICKPHONE DATAPHONE\n"
         "EDITPHONE 2\n"
         "AREACODE 555\n"
         "LOGPATH rg.log\n"
         "VALIDGOODBYE valid.txt\n"
         "INVALIDGOODBYE invalid.txt\n"
         "DISPLAY " +
         display + "\n";
}

// What the operator's terminal gets from the headless console for everything shown.
std::string HeadlessOutput(const std::string& shown) {
  std::string text;
  for (char ch : shown) text += HeadlessText(static_cast<uint8_t>(ch));
  return text;
}

// Control bytes other than the CR LF that ends each line.
bool OnlyCrLfControls(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto ch = static_cast<uint8_t>(text[i]);
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
    } else if (ch < 32 || ch == 127) {
      return false;
    }
  }
  return true;
}

class HostileRun {
 public:
  explicit HostileRun(const std::string& display) {
    s.Config(Config(display));
    s.Caller(CallerSpec{});
    s.m.WriteFile("valid.txt", "Welcome aboard.\r\n");
    s.m.WriteFile("invalid.txt", "Goodbye.\r\n");
    s.m.fossil.dtrDropsCarrier = true;
  }
  Scenario s;
};

const char* const kDisplays[] = {"", "DIRECT"};

TEST(HostileInput, EscapesAtTheMenuReachTheScreenOnlyAsGlyphs) {
  for (const char* display : kDisplays) {
    SCOPED_TRACE(std::string("DISPLAY ") + display);
    HostileRun run(display);
    Scenario& s = run.s;
    s.m.fossil.When(kMenuPrompt, kRed + "\0\xff\n\b\r"s)
        .When(kMenuPrompt, kClearAndRetitle + "\r")
        .When(kMenuPrompt, "A\r");
    // The screen at every wait: the text window scrolls, and the end clears it.
    std::string pages;
    s.m.waiter.onWait = [&] { pages += s.m.screen.PageText(s.m.screen.video.activePage); };

    EXPECT_EQ(5, s.Run());
    // Every byte the caller typed stands in a cell of its own, the bell apart.
    EXPECT_NE(std::string::npos, pages.find(kMenuPrompt + "\x1b[2J\x1b]0;pwned"s));
    EXPECT_NE(std::string::npos, pages.find(kMenuPrompt + kRed + "\0\xff"s));
    const std::string headless = HeadlessOutput(s.OperatorSaw());
    EXPECT_EQ(std::string::npos, headless.find('\x1b'));
    EXPECT_EQ(std::string::npos, headless.find('\a'));
    EXPECT_EQ(std::string::npos, headless.find('\0'));
    EXPECT_NE(std::string::npos, headless.find("\u2190[2J\u2190]0;pwned"));  // ← is ESC's glyph
    EXPECT_NE(std::string::npos, headless.find("\u2190[31m \u00a0"));        // NUL, 0xFF
    EXPECT_TRUE(OnlyCrLfControls(s.File("rg.log")));
    EXPECT_EQ(ExitInfoBytes(CallerSpec{}), s.File("exitinfo.bbs"));
  }
}

TEST(HostileInput, EditedNumberIsLoggedInCaretsAndKeptInsideItsField) {
  HostileRun run("");
  Scenario& s = run.s;
  s.Config(Config("") + "SECLEVEL 50\n");  // so that the edit is meant for the record
  // ESC [ 3 1 m 5 5 5, a backspace taking the last 5 back, NUL, 0xFF, LF, 1 2 3 4 5: the
  // Enter is the sixteenth character, so the line holds fifteen.
  const std::string typed = kRed + "555\b\0\xff\n12345\r"s;
  const std::string number = "\x1b[31M55\0\xff\n12345"s;  // as ReadLine gives it, in capitals
  s.m.fossil.When(kMenuPrompt, "E\r")
      .When("Enter New Phone Number: ", typed)
      .When("Is this correct? ", "Y\r");
  // The operator twits the caller as soon as the change is announced: the twit writes the
  // record, edited data phone and all.
  const std::string announced = "changed to " + number + " once you are validated.";
  s.m.keys.onPoll = [&] {
    const std::string& sent = s.m.fossil.sent;
    if (sent.size() >= announced.size() &&
        sent.compare(sent.size() - announced.size(), announced.size(), announced) == 0) {
      s.m.keys.keys.push_back(kKeyF10);
      s.m.keys.onPoll = nullptr;
    }
  };

  EXPECT_EQ(14, s.Run());
  const std::string log = s.File("rg.log");
  EXPECT_TRUE(OnlyCrLfControls(log));
  std::vector<std::string> entries;
  for (const std::string& entry : LogEntriesOf(log)) entries.push_back(entry.substr(1));
  EXPECT_EQ(
      (std::vector<std::string>{"EDIT - John Smith", "OLD: 555-123-4567 NEW: ^[[31M55^@\xff^J12345",
                                "Twitted User John Smith"}),
      entries);

  // The field's length byte and twelve characters changed, and the twit's security level.
  const std::string before = ExitInfoBytes(CallerSpec{});
  const std::string after = s.File("exitinfo.bbs");
  ASSERT_EQ(before.size(), after.size());
  const CallerRecord record = RecordOf(after);
  EXPECT_EQ(number.substr(0, 12), record.dataPhone());
  EXPECT_EQ(0, record.securityLevel());
  for (size_t i = 0; i < before.size(); ++i) {
    const bool inField = i >= 319 && i <= 319 + 12;  // the RA 1.x data phone
    const bool securityLevel = i == 373 || i == 374;
    if (!inField && !securityLevel) {
      EXPECT_EQ(before[i], after[i]) << "byte " << i;
    }
  }
  EXPECT_EQ("(555)9876543", record.homePhone());  // the next field, right after it
}

TEST(HostileInput, PasswordOfControlBytesShowsOnlyStars) {
  HostileRun run("DIRECT");
  Scenario& s = run.s;
  const std::vector<std::string> tries = {kClearAndRetitle + "\r", kRed + "\0\xff\n\b\r"s,
                                          std::string(16, '\x1b')};
  s.m.fossil.When(kMenuPrompt, "1\r").When("<Y/N>", "n\r").When("Press <ENTER>.", "\r");
  s.m.fossil.script.push_back(FakeFossil::Reaction{kDial, "\r\nCONNECT 2400\r\n", {}, false, true});
  for (const std::string& attempt : tries) s.m.fossil.When("carefully: ", attempt);

  EXPECT_EQ(2, s.Run());
  // The caller's echo: a star for every key but the backspace, which goes back as itself.
  const std::string sent = s.CallerSaw();
  const std::string prompt = "Please enter your password carefully: ";
  const std::vector<std::string> echoes = {std::string(15, '*'), "********\b*",
                                           std::string(16, '*')};
  size_t at = 0;
  for (const std::string& echo : echoes) {
    at = sent.find(prompt, at);
    ASSERT_NE(std::string::npos, at);
    at += prompt.size();
    EXPECT_EQ(echo, sent.substr(at, echo.size()));
    EXPECT_EQ("\r\n", sent.substr(at + echo.size(), 2));
  }
  // Not one byte of what was typed reached the operator's screen.
  const std::string shown = s.OperatorSaw();
  EXPECT_EQ(std::string::npos, shown.find('\x1b'));
  EXPECT_EQ(std::string::npos, shown.find("pwned"));
  EXPECT_EQ(std::string::npos, shown.find('\xff'));
  const std::string log = s.File("rg.log");
  EXPECT_TRUE(OnlyCrLfControls(log));
  EXPECT_NE(std::string::npos, log.find(" RGST User NOT Validated - John Smith at 1234567\r\n"));
}

}  // namespace
}  // namespace ringstay
