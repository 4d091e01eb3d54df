// The DIRECT console and the BIOS teletype.
#include "platform/terminal/screen.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

void Write(Screen& screen, const std::string& text, bool console) {
  for (char ch : text) {
    if (console) {
      screen.ConsoleWrite(static_cast<uint8_t>(ch));
    } else {
      screen.TeletypeWrite(static_cast<uint8_t>(ch));
    }
  }
}

TEST(Screen, ConsoleEndsALineOnCarriageReturnAndAgainOnLineFeed) {
  Screen screen;
  screen.SetTextWindow(5, 23);
  screen.cursor() = Cursor{10, 1, true};
  Write(screen, "one\r\n", true);
  EXPECT_EQ(screen.cursor().row, 12);
  EXPECT_EQ(screen.video.RowText(0, 10).substr(0, 4), "one ");
}

TEST(Screen, ConsoleScrollsOnlyTheTextWindow) {
  Screen screen;
  screen.SetTextWindow(5, 23);
  screen.video.At(0, 24, 1).character = 'S';
  screen.video.At(0, 4, 1).character = 'B';
  screen.cursor() = Cursor{23, 1, true};
  Write(screen, "last\n", true);
  EXPECT_EQ(screen.video.RowText(0, 22).substr(0, 4), "last");
  EXPECT_EQ(screen.video.At(0, 24, 1).character, 'S');
  EXPECT_EQ(screen.video.At(0, 4, 1).character, 'B');
  EXPECT_EQ(screen.cursor().row, 23);
}

TEST(Screen, ConsoleBackspaceTabBellAndFormFeed) {
  Screen screen;
  screen.SetTextWindow(5, 23);
  screen.cursor() = Cursor{5, 1, true};
  Write(screen, "\b", true);
  EXPECT_EQ(screen.cursor().column, 1);
  Write(screen, "ab\b", true);
  EXPECT_EQ(screen.cursor().column, 2);
  EXPECT_EQ(screen.video.At(0, 5, 2).character, ' ');
  Write(screen, "\t", true);
  EXPECT_EQ(screen.cursor().column, 9);
  Write(screen, "\a", true);
  EXPECT_EQ(screen.video.bells, 1u);
  Write(screen, "x\f", true);
  EXPECT_EQ(screen.cursor().row, 5);
  EXPECT_EQ(screen.cursor().column, 1);
  EXPECT_EQ(screen.video.RowText(0, 5), std::string(80, ' '));
}

TEST(Screen, TeletypeBackspaceMovesWithoutErasing) {
  Screen screen;
  Write(screen, "ab\b", false);
  EXPECT_EQ(screen.cursor().column, 2);
  EXPECT_EQ(screen.video.At(0, 1, 2).character, 'b');
  Write(screen, "\r\nc", false);
  EXPECT_EQ(screen.video.At(0, 2, 1).character, 'c');
  EXPECT_EQ(screen.shown(), "ab\b\r\nc");
}

TEST(Screen, EscapeBytesAreGlyphsNotControls) {
  Screen screen;
  Write(screen, "\x1b[2J", true);
  EXPECT_EQ(screen.video.At(0, 1, 1).character, 0x1b);
  EXPECT_EQ(screen.cursor().column, 5);
}

}  // namespace
}  // namespace ringstay
