// The screen toolbox: attributes, frames, titles, the exploding opening, the shadow and
// direct text writes.
#include "console/window_drawing.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

// A page filled with a marker, so that every cell a routine touches shows.
VideoMemory MarkedVideo() {
  VideoMemory video;
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      video.At(0, row, column) = Cell{'.', 0x55};
    }
  }
  return video;
}

TEST(MakeTextAttribute, CombinesColoursAndBlink) {
  struct Case {
    int foreground, background, attribute;
  } cases[] = {
      {14, 1, 30},                 // yellow on blue
      {30, 9, 158},                // blinking yellow on blue, background modulo 8
      {7, 0, 7},    {16, 0, 128},  // blinking black
      {15, 7, 127}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + "/" + std::to_string(c.background));
    EXPECT_EQ(MakeTextAttribute(c.foreground, c.background), c.attribute);
  }
}

TEST(DrawWindow, FrameStyles) {
  struct Case {
    int style;
    uint8_t topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
  } cases[] = {
      {0, 32, 32, 32, 32, 32, 32, 32},
      {1, 218, 196, 191, 179, 192, 196, 217},
      {2, 201, 205, 187, 186, 200, 205, 188},
      {3, 214, 196, 183, 186, 211, 196, 189},
      {4, 213, 205, 184, 179, 212, 205, 190},
      {7, 213, 205, 184, 179, 212, 205, 190},  // above 4 is style 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    VideoMemory video = MarkedVideo();
    DrawWindow(video, 2, 2, 78, 3, "", c.style, 0, 14, 1, 0);
    EXPECT_EQ(video.At(0, 1, 1).character, c.topLeft);
    EXPECT_EQ(video.At(0, 1, 40).character, c.top);
    EXPECT_EQ(video.At(0, 1, 79).character, c.topRight);
    EXPECT_EQ(video.At(0, 2, 1).character, c.side);
    EXPECT_EQ(video.At(0, 3, 79).character, c.side);
    EXPECT_EQ(video.At(0, 4, 1).character, c.bottomLeft);
    EXPECT_EQ(video.At(0, 4, 40).character, c.bottom);
    EXPECT_EQ(video.At(0, 4, 79).character, c.bottomRight);
    EXPECT_EQ(video.At(0, 2, 2).character, ' ');  // the interior is cleared
    EXPECT_EQ(video.At(0, 3, 78).character, ' ');
    EXPECT_EQ(video.At(0, 2, 2).attribute, 30);
    EXPECT_EQ(video.At(0, 1, 1).attribute, 30);
    EXPECT_EQ(video.At(0, 1, 80).character, '.');  // column 80 keeps what it had
    EXPECT_EQ(video.At(0, 5, 1).character, '.');
  }
}

TEST(DrawWindow, TitleOnlyWhenItFitsWithRoomToSpare) {
  struct Case {
    int right;  // interior from column 2, so the width is right - 1
    size_t titleLength;
    bool drawn;
  } cases[] = {
      {78, 74, true},                   // W = 77
      {78, 75, false},                  // W - 2
      {78, 76, false}, {11, 7, true},   // W = 10
      {11, 8, false},  {11, 0, false},  // an empty title draws nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("right " + std::to_string(c.right) + ", title " + std::to_string(c.titleLength));
    VideoMemory video = MarkedVideo();
    const std::string title(c.titleLength, 'T');
    DrawWindow(video, 2, 2, c.right, 3, title, 1, 0, 7, 0, 0);
    const std::string top = video.RowText(0, 1).substr(0, static_cast<size_t>(c.right) + 1);
    std::string expected = std::string(1, static_cast<char>(218)) +
                           std::string(static_cast<size_t>(c.right) - 1, static_cast<char>(196)) +
                           static_cast<char>(191);
    if (c.drawn) expected.replace(1, title.size() + 2, "[" + title + "]");
    EXPECT_EQ(top, expected);
  }
}

TEST(DrawWindow, OpeningExplodesFromTheMiddle) {
  const std::vector<WindowRect> banner = OpeningSteps({2, 2, 78, 3});
  ASSERT_EQ(banner.size(), 13u);
  EXPECT_EQ(banner.front(), (WindowRect{37, 2, 43, 3}));
  EXPECT_EQ(banner[1], (WindowRect{34, 2, 46, 3}));
  EXPECT_EQ(banner.back(), (WindowRect{2, 2, 78, 3}));

  // Rows grow one a side per step and stop at their place while the columns go on.
  const std::vector<WindowRect> tall = OpeningSteps({10, 5, 20, 15});
  ASSERT_EQ(tall.size(), 5u);
  EXPECT_EQ(tall.front(), (WindowRect{12, 9, 18, 11}));
  EXPECT_EQ(tall[1], (WindowRect{10, 8, 20, 12}));
  EXPECT_EQ(tall.back(), (WindowRect{10, 5, 20, 15}));

  // A window that is its own middle is still drawn once.
  EXPECT_EQ(OpeningSteps({5, 5, 6, 6}), (std::vector<WindowRect>{{5, 5, 6, 6}}));
  EXPECT_TRUE(OpeningSteps({9, 5, 4, 6}).empty());
}

TEST(DrawWindow, ExplodingEndsAsThePlainWindow) {
  VideoMemory plain = MarkedVideo();
  VideoMemory exploded = MarkedVideo();
  DrawWindow(plain, 2, 2, 78, 3, "Title", 2, 0, 14, 1, 0);
  DrawWindow(exploded, 2, 2, 78, 3, "Title", 2, 1, 14, 1, 0);
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    EXPECT_EQ(exploded.RowText(0, row), plain.RowText(0, row)) << "row " << row;
  }
}

TEST(DrawWindow, ShadowFallsDownAndToTheLeft) {
  VideoMemory video = MarkedVideo();
  // Interior columns 10-20, rows 5-8; blinking yellow on blue casts yellow on black.
  DrawWindow(video, 10, 5, 20, 8, "", 1, 2, 30, 1, 0);
  for (int row = 5; row <= 9; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(video.At(0, row, 7).character, ' ');
    EXPECT_EQ(video.At(0, row, 7).attribute, 14);
    EXPECT_EQ(video.At(0, row, 8).attribute, 14);
    EXPECT_EQ(video.At(0, row, 6).character, '.');
  }
  EXPECT_EQ(video.At(0, 4, 7).character, '.');  // not beside the top frame line
  for (int column = 7; column <= 19; ++column) {
    EXPECT_EQ(video.At(0, 10, column).attribute, 14) << "column " << column;
  }
  EXPECT_EQ(video.At(0, 10, 20).character, '.');
  EXPECT_EQ(video.At(0, 11, 7).character, '.');
  EXPECT_EQ(video.At(0, 9, 9).character, static_cast<uint8_t>(192));  // the frame stays
  EXPECT_EQ(video.At(0, 9, 9).attribute, MakeTextAttribute(30, 1));
}

TEST(DrawWindow, ShadowOffTheScreenIsCutAtItsEdge) {
  VideoMemory video = MarkedVideo();
  DrawWindow(video, 2, 2, 78, 3, "", 1, 2, 7, 1, 0);
  // Columns -1 and 0 do not exist; nothing wraps onto the row above.
  EXPECT_EQ(video.At(0, 1, 80).character, '.');
  EXPECT_EQ(video.At(0, 2, 80).character, '.');
  EXPECT_EQ(video.At(0, 5, 1).character, ' ');  // the shadow row's first visible cell
  EXPECT_EQ(video.At(0, 5, 1).attribute, 7);
  EXPECT_EQ(video.At(0, 5, 77).character, ' ');
  EXPECT_EQ(video.At(0, 5, 78).character, '.');
}

TEST(WriteVideoText, WritesCellsWithoutMovingTheCursor) {
  VideoMemory video = MarkedVideo();
  video.CursorOf(0) = Cursor{10, 5, true};
  WriteVideoText(video, "abc", 24, 79, 0x1E, 0);
  EXPECT_EQ(video.At(0, 24, 79).character, 'a');
  EXPECT_EQ(video.At(0, 24, 80).character, 'b');
  EXPECT_EQ(video.At(0, 25, 1).character, 'c');  // on at the start of the next row
  EXPECT_EQ(video.At(0, 25, 1).attribute, 0x1E);
  EXPECT_EQ(video.CursorOf(0).row, 10);
  EXPECT_EQ(video.CursorOf(0).column, 5);

  WriteVideoText(video, "xyz", 25, 79, 0x1E, 1);  // the page ends after two cells
  EXPECT_EQ(video.At(1, 25, 80).character, 'y');
  EXPECT_EQ(video.At(0, 25, 79).character, '.');  // page 0 untouched
  WriteVideoText(video, "", 1, 1, 0x1E, 0);
  EXPECT_EQ(video.At(0, 1, 1).character, '.');
}

}  // namespace
}  // namespace ringstay
