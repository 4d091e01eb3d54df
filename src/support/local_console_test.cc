// The screen backspace, the keyboard flush and the file test.
#include "support/local_console.h"

#include <gtest/gtest.h>

#include "fakes/fake_machine.h"

namespace ringstay {
namespace {

TEST(ScreenBackspace, BlanksTheCellBeforeTheCursor) {
  const struct {
    Cursor cursor;
    int row;
    int column;
  } cases[] = {
      {{5, 1, true}, 4, 80},  // from column 1: the last cell of the row above
      {{1, 1, true}, 1, 1},   // the top-left corner blanks its own cell
      {{7, 12, true}, 7, 11},
      {{25, 80, true}, 25, 79},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cursor.row) + "," + std::to_string(c.cursor.column));
    FakeMachine m;
    VideoMemory& video = m.screen.video;
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
      for (int column = 1; column <= VideoMemory::kColumns; ++column) {
        video.At(0, row, column).character = 'x';
      }
    }
    m.screen.cursor() = c.cursor;
    const Cursor blanked = ScreenBackspace(m.machine);
    EXPECT_EQ(blanked.row, c.row);
    EXPECT_EQ(blanked.column, c.column);
    EXPECT_EQ(video.At(0, c.row, c.column).character, ' ');
    int blanks = 0;
    for (int row = 1; row <= VideoMemory::kRows; ++row) {
      for (char ch : video.RowText(0, row)) blanks += ch == ' ';
    }
    EXPECT_EQ(blanks, 1) << "only the one cell is blanked";
  }
}

TEST(FlushKeyboard, DropsWaitingKeysWithoutWaitingForMore) {
  FakeMachine m;
  m.keys.Type("abc");
  FlushKeyboard(m.machine);
  EXPECT_TRUE(m.keys.keys.empty());
  EXPECT_FALSE(m.keyboard.KeyWaiting());
}

TEST(FileExists, CountsOnlyWhatOpensForReading) {
  FakeMachine m;
  m.WriteFile("EXITINFO.BBS", "x");
  EXPECT_TRUE(FileExists(m.machine, "exitinfo.bbs"));  // any case
  EXPECT_FALSE(FileExists(m.machine, "missing.bbs"));
  EXPECT_FALSE(FileExists(m.machine, m.dir));  // a folder is not a file
}

}  // namespace
}  // namespace ringstay
