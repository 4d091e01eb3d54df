// The local screen: video memory written by the DIRECT text console and by the BIOS
// teletype. Control characters do only what the console or teletype defines for them;
// every other byte is a glyph, so nothing shown can become a terminal escape sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/video_memory.h"

namespace ringstay {

class Screen {
 public:
  Screen();

  VideoMemory video;

  // The DIRECT console, on the active page, inside the text window, light grey on black.
  // CR and LF each end the line (scrolling the window on its bottom row), BS moves left
  // and blanks (nothing in column 1), TAB fills to the next column 8k+1, BEL rings, FF
  // clears the window.
  void ConsoleWrite(uint8_t ch);
  void SetTextWindow(int top, int bottom);
  void ClearTextWindow();  // window rows blanked, cursor to its top row, column 1
  int windowTop() const { return windowTop_; }
  int windowBottom() const { return windowBottom_; }

  // The BIOS teletype (INT 10h function 0Eh) on the active page, whole screen: CR to
  // column 1, LF down a row (scrolling the page), BS left without erasing, BEL rings.
  void TeletypeWrite(uint8_t ch);

  void ClearActivePage();  // blank in attribute 7, cursor to row 1, column 1
  void SetActivePage(int page);
  Cursor& cursor() { return video.CursorOf(video.activePage); }

  // Every byte shown locally, in order: what the operator saw, for tests and for the
  // headless mirror. Writes into video memory that bypass the console (status lines,
  // window frames) are not part of it.
  void Record(uint8_t ch);
  const std::string& shown() const { return shown_; }
  void ForgetShown() { shown_.clear(); }
  // Called with every recorded byte; the headless console writes it to standard output.
  std::function<void(uint8_t)> mirror;

  // The active page as 25 lines of 80 characters joined by '\n' (trailing blanks cut).
  std::string PageText(int page) const;

 private:
  void NewLine(int top, int bottom);
  int windowTop_ = 1;
  int windowBottom_ = VideoMemory::kRows;
  std::string shown_;
};

}  // namespace ringstay
