// Keyboard and screen housekeeping below the program's own screen layer.
#pragma once

#include "platform/machine.h"

namespace ringstay {

// Drops every keystroke waiting at the local keyboard; never waits for one.
void FlushKeyboard(Machine& m);
// Blanks the cell left of the cursor (the last cell of the row above from column 1;
// the cursor's own cell at the top-left corner) and returns that cell, 1-based.
Cursor ScreenBackspace(Machine& m);
// DOS existence test.
bool FileExists(Machine& m, const std::string& name);

}  // namespace ringstay
