// Keyboard flush, the screen backspace and the file test.
#include "support/local_console.h"

namespace ringstay {

void FlushKeyboard(Machine& m) {
  while (m.keyboard.KeyWaiting()) m.keyboard.ReadKey();
}

Cursor ScreenBackspace(Machine& m) {
  Screen& screen = m.screen;
  Cursor& cursor = screen.cursor();
  Cursor blanked = cursor;
  if (cursor.column > 1) {
    blanked.column = cursor.column - 1;
  } else if (cursor.row > 1) {
    blanked.row = cursor.row - 1;
    blanked.column = VideoMemory::kColumns;
  }
  screen.video.At(screen.video.activePage, blanked.row, blanked.column).character = ' ';
  // The teletype write of the blank leaves the cursor just past it.
  cursor = blanked;
  if (cursor.column < VideoMemory::kColumns) {
    ++cursor.column;
  } else if (cursor.row < VideoMemory::kRows) {
    ++cursor.row;
    cursor.column = 1;
  }
  return blanked;
}

bool FileExists(Machine& m, const std::string& name) { return m.files.Exists(name); }

}  // namespace ringstay
