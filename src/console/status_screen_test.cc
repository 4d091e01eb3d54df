// The status screen: marks, the two status lines, the banner window and the text
// window, with and without DISPLAY "DIRECT".
#include "console/status_screen.h"

#include <gtest/gtest.h>

#include "console/window_drawing.h"
#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "io/text_window.h"

namespace ringstay {
namespace {

// 254 doesn't fit a signed char, so the cast gives strings and expected fields the same char
// value. Video cells hold the unsigned byte and are compared with the plain number 254 instead.
constexpr char kBox = static_cast<char>(254);

// The record is made by way of the byte image from ExitInfoBytes, not by setting its fields. The
// baud is a signed 16-bit word, so 38400 has to be passed as 38400 - 65536 = -27136.
CallerRecord Record(const std::string& name, const std::string& location, int16_t baud) {
  CallerSpec spec;
  spec.name = name;
  spec.location = location;
  spec.baud = baud;
  return RecordOf(ExitInfoBytes(spec));
}

TEST(ComposeMarkField, MarksStandUnderTheirLetters) {
  struct Case {
    const char* name;
    Settings settings;
    std::string field;
  };
  Settings all;
  all.secLevelGiven = true;
  all.timeLimitGiven = true;
  all.flagGiven[1] = true;
  all.anyFlagGiven = true;
  all.EDITPHONE = "2";
  all.editing = Editing::kPermanent;
  all.LONGDISTANCE = LongDistance::kLdCall;
  Settings hoursOnly;
  hoursOnly.ldHoursGiven = true;
  Settings hoursWin = all;
  hoursWin.ldHoursGiven = true;
  Settings editOne;
  editOne.EDITPHONE = "1";
  editOne.editing = Editing::kAllowed;
  Settings editSwitchedBack;  // EDITPHONE 2 and later 0: editing stays on
  editSwitchedBack.EDITPHONE = "0";
  editSwitchedBack.editing = Editing::kPermanent;
  Settings refused;
  refused.LONGDISTANCE = LongDistance::kNoLdCall;

  const Case cases[] = {
      {"all but the hours", all,
       std::string(" ") + kBox + "   " + kBox + " " + kBox + " " + kBox + " 2 " + kBox + " "},
      {"only LDSTART", hoursOnly, std::string(13, ' ') + "s "},
      {"LDSTART wins over LDCALL", hoursWin,
       std::string(" ") + kBox + "   " + kBox + " " + kBox + " " + kBox + " 2 s "},
      {"EDITPHONE 1", editOne, std::string(11, ' ') + "1   "},
      {"EDITPHONE 2 then 0", editSwitchedBack, std::string(11, ' ') + "2   "},
      {"nothing", Settings{}, std::string(15, ' ')},
      {"NOLDCALL", refused, std::string(15, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComposeMarkField(c.settings), c.field);
  }
}

// The line is 63 characters of caller text plus the 15 of the label, 78 in all. Index 63 in the
// string is column 64 on the screen.
TEST(StatusLine1, LabelStartsAtColumn64) {
  const std::string line = StatusLine1(Record("John Smith", "Anywhere.", 2400));
  ASSERT_EQ(line.size(), 78u);
  EXPECT_EQ(line.substr(0, 25), " John Smith  Anywhere.   ");
  EXPECT_EQ(line.substr(25, 38), std::string(38, ' '));
  EXPECT_EQ(line.substr(63), "Upd: S T F P L ");
}

// Of the 63 characters on the left, 6 are fixed blanks (1 before the name, 2 between, 3 after),
// which leaves 57 for the texts. Name and location need 35 + 25 = 60 here, so the location loses 3
// and keeps 22, while the name stays whole.
TEST(StatusLine1, TooLongLocationGivesWayFirst) {
  const std::string name(35, 'N');
  const std::string location(25, 'L');
  const std::string line = StatusLine1(Record(name, location, 2400));
  ASSERT_EQ(line.size(), 78u);
  EXPECT_EQ(line.substr(0, 63), " " + name + "  " + std::string(22, 'L') + "   ");
  EXPECT_EQ(line.substr(63), "Upd: S T F P L ");

  // Exactly 57 characters together still fit without a cut.
  const std::string fits = StatusLine1(Record(name, std::string(22, 'L'), 2400));
  EXPECT_EQ(fits, line);
}

TEST(StatusLine2, HintRateAndMarks) {
  CallerRecord doorSys;
  doorSys.layout = RecordLayout::kDoorSys;
  doorSys.fields.baud = 115200;
  struct Case {
    CallerRecord record;
    bool shellOn;
    std::string left;
  } cases[] = {
      {Record("A", "B", 2400), true, " <F1>Chat <F2>DOS <F10>Twit   B: 2400  "},
      {Record("A", "B", 0), true, " <F1>Chat <F2>DOS <F10>Twit   B: 0  "},  // a local caller
      // The record's word is unsigned: 38400 and 65535 read as signed words.
      {Record("A", "B", -27136), true, " <F1>Chat <F2>DOS <F10>Twit   B: 38400  "},
      {Record("A", "B", -1), true, " <F1>Chat <F2>DOS <F10>Twit   B: 65535  "},
      {doorSys, true, " <F1>Chat <F2>DOS <F10>Twit   B: 115200  "},
      // Without DOSSHELL YES, F2 opens nothing: its place is blank and nothing moves.
      {Record("A", "B", 2400), false, " <F1>Chat         <F10>Twit   B: 2400  "},
  };
  const std::string marks = std::string(13, ' ') + "s ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    EXPECT_EQ(c.left.find(" B:"), 29u) << "the rate stands where it always does";
    const std::string line = StatusLine2(c.record, marks, c.shellOn);
    ASSERT_EQ(line.size(), 78u);
    EXPECT_EQ(line.substr(0, c.left.size()), c.left);
    EXPECT_EQ(line.substr(c.left.size(), 63 - c.left.size()), std::string(63 - c.left.size(), ' '));
    EXPECT_EQ(line.substr(63), marks);
  }
}

class StatusScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    p.record = Record("John Smith", "Springfield", 2400);
    p.settings.FOREGROUND = 14;
    p.settings.BACKGROUND = 1;
    p.settings.WINDOWFOREGROUND = 15;
    p.settings.WINDOWBACKGROUND = 4;
    p.settings.WINDOWFRAME = 2;
    p.settings.secLevelGiven = true;
  }
  void Direct() { p.settings.DISPLAY = Display::kDirect; }
  Screen& screen() { return m.screen; }

  // Must be declared before the Program, which is constructed from its machine; members are
  // initialised in order of declaration.
  FakeMachine m;
  Program p{m.machine};
};

TEST_F(StatusScreen, DirectDrawsBannerWindowIntoVideoMemory) {
  Direct();
  screen().video.At(0, 10, 10).character = 'x';  // cleared with the screen
  DrawStatusScreen(p.io, p.console);
  const VideoMemory& video = screen().video;
  EXPECT_EQ(video.At(0, 1, 1).character, 201);
  EXPECT_EQ(video.At(0, 1, 79).character, 187);
  EXPECT_EQ(video.At(0, 4, 1).character, 200);
  EXPECT_EQ(video.At(0, 4, 79).character, 188);
  EXPECT_EQ(video.At(0, 1, 1).attribute, MakeTextAttribute(15, 4));
  EXPECT_EQ(video.At(0, 1, 80).character, ' ');
  EXPECT_EQ(video.At(0, 1, 80).attribute, 7);
  EXPECT_EQ(video.RowText(0, 2).substr(1, p.console.bannerLine1.size()), p.console.bannerLine1);
  EXPECT_EQ(video.RowText(0, 3).substr(1, p.console.bannerLine2.size()), p.console.bannerLine2);
  EXPECT_EQ(video.At(0, 2, 2).attribute, 30);
  EXPECT_EQ(video.At(0, 10, 10).character, ' ');
  EXPECT_EQ(screen().windowTop(), 5);
  EXPECT_EQ(screen().windowBottom(), 23);
  EXPECT_EQ(screen().cursor().row, 5) << "what is shown next goes into the window";
  EXPECT_EQ(screen().cursor().column, 1);
  EXPECT_EQ(screen().shown(), "");  // nothing went through the console
  EXPECT_EQ(p.log.header(), "%%% Ringstay 1.28R  Log File % 03-05 % 14:03 %%%");

  EXPECT_EQ(p.console.bannerLine1.rfind(" Ringstay; 1.28R ", 0), 0u);
  EXPECT_EQ(p.console.bannerLine2.rfind(" RemoteAccess Version ", 0), 0u);
  EXPECT_LE(p.console.bannerLine1.size(), 77u);
  EXPECT_LE(p.console.bannerLine2.size(), 77u);
}

TEST_F(StatusScreen, WithoutDirectBannerLinesAreShownAsLines) {
  DrawStatusScreen(p.io, p.console);
  EXPECT_EQ(screen().shown(), p.console.bannerLine1 + " \r\n" + p.console.bannerLine2 + " \r\n");
  EXPECT_EQ(screen().video.At(0, 1, 1).character, ' ');  // no frame
  EXPECT_EQ(screen().video.RowText(0, 1).substr(0, p.console.bannerLine1.size()),
            p.console.bannerLine1);
  EXPECT_EQ(screen().windowTop(), 1);  // no text window
}

TEST_F(StatusScreen, DirectStatusLinesOnTheBottomRows) {
  Direct();
  screen().cursor() = Cursor{12, 7, true};
  ShowStatusLines(p.io, p.console);
  const VideoMemory& video = screen().video;
  EXPECT_EQ(video.RowText(0, 24).substr(0, 78), StatusLine1(p.record));
  EXPECT_EQ(video.RowText(0, 25).substr(0, 78), StatusLine2(p.record, p.console.markField, false));
  EXPECT_EQ(p.console.markField, std::string(" ") + kBox + "   " + kBox + std::string(9, ' '));
  EXPECT_EQ(video.At(0, 24, 1).attribute, 30);
  EXPECT_EQ(video.At(0, 25, 78).attribute, 30);
  EXPECT_EQ(video.At(0, 25, 79).attribute, 7);  // columns 79-80 keep the cleared screen
  EXPECT_EQ(screen().cursor().row, 12);
  EXPECT_EQ(screen().cursor().column, 7);
  EXPECT_EQ(screen().shown(), "");
}

TEST_F(StatusScreen, WithoutDirectStatusLinesBetweenRules) {
  ShowStatusLines(p.io, p.console);
  const std::string rule(80, '-');
  EXPECT_EQ(screen().shown(), rule + StatusLine1(p.record) + "\r\n" +
                                  StatusLine2(p.record, p.console.markField, false) + "\r\n" +
                                  rule + "\r\n");
  EXPECT_EQ(screen().video.RowText(0, 1), rule);
  EXPECT_EQ(screen().video.RowText(0, 2).substr(63, 15), "Upd: S T F P L ");
}

TEST_F(StatusScreen, MarksAreOnlyEverAdded) {
  Direct();
  p.settings.LONGDISTANCE = LongDistance::kLdCall;
  ShowStatusLines(p.io, p.console);
  p.settings.LONGDISTANCE = LongDistance::kNoLdCall;  // the hours turned long distance off
  ShowStatusLines(p.io, p.console);
  EXPECT_EQ(p.console.markField[13], kBox);
  EXPECT_EQ(screen().video.At(0, 25, 77).character, 254);
}

TEST_F(StatusScreen, PhoneFieldOnlyWithDirect) {
  ShowStatusPhone(p.io, "5551234567");
  // A blank page reads as 25 empty rows joined by 24 newlines, so nothing was drawn.
  EXPECT_EQ(screen().PageText(0), std::string(24, '\n'));

  Direct();
  ShowStatusLines(p.io, p.console);
  ShowStatusPhone(p.io, "5551234567");
  EXPECT_EQ(screen().video.RowText(0, 25).substr(41, 16), "Phone:5551234567");
  EXPECT_EQ(screen().video.At(0, 25, 42).attribute, 30);

  // However long the number, the marks from column 64 stay.
  ShowStatusPhone(p.io, std::string(30, '9'));
  // The phone field runs from column 42 to 63, 22 cells. "Phone:" takes 6, so 16 of the 30 digits
  // are shown.
  EXPECT_EQ(screen().video.RowText(0, 25).substr(41, 22), "Phone:" + std::string(16, '9'));
  EXPECT_EQ(screen().video.RowText(0, 25).substr(63, 15), p.console.markField);
}

TEST_F(StatusScreen, ClearTextWindowLeavesBannerAndStatusLines) {
  Direct();
  DrawStatusScreen(p.io, p.console);
  ShowStatusLines(p.io, p.console);
  // Puts the text inside the window, rows 5 to 23, so that there is something to clear; afterwards
  // the cursor must be at the window's first cell.
  screen().cursor() = Cursor{10, 1, true};
  for (char ch : std::string("some text")) screen().ConsoleWrite(static_cast<uint8_t>(ch));
  ClearTextWindow(p.io);
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(screen().video.RowText(0, row), std::string(80, ' ')) << "row " << row;
  }
  EXPECT_EQ(screen().video.At(0, 4, 1).character, 200);
  EXPECT_EQ(screen().video.RowText(0, 24).substr(0, 78), StatusLine1(p.record));
  EXPECT_EQ(screen().cursor().row, 5);
  EXPECT_EQ(screen().cursor().column, 1);
}

// Both calls must do nothing without DIRECT: the cell, the cursor and the full-height window,
// which starts at row 1, all stay as they were.
TEST_F(StatusScreen, WithoutDirectTextWindowIsLeftAlone) {
  screen().cursor() = Cursor{10, 3, true};
  screen().video.At(0, 10, 1).character = 'x';
  SetTextWindow(p.io);
  ClearTextWindow(p.io);
  EXPECT_EQ(screen().video.At(0, 10, 1).character, 'x');
  EXPECT_EQ(screen().cursor().row, 10);
  EXPECT_EQ(screen().windowTop(), 1);
}

}  // namespace
}  // namespace ringstay
