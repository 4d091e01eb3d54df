// The text window's bounds and its clearing.
#include "io/text_window.h"

namespace ringstay {

// Both functions act only when DISPLAY is "DIRECT": one hands the window's bounds to the screen,
// the other blanks the window in video memory.
void SetTextWindow(Spine& io) {
  if (io.settings.direct()) io.machine.screen.SetTextWindow(kTextWindowTop, kTextWindowBottom);
}

void ClearTextWindow(Spine& io) {
  if (!io.settings.direct()) return;
  Screen& screen = io.machine.screen;
  VideoMemory& video = screen.video;
  // Both bounds are inclusive, so rows above 5 and below 23 are left alone.
  for (int row = kTextWindowTop; row <= kTextWindowBottom; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      video.At(video.activePage, row, column) = Cell{' ', 7};
    }
  }
  screen.cursor().row = kTextWindowTop;
  screen.cursor().column = 1;
}

}  // namespace ringstay
