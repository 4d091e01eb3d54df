// The DIRECT console and the BIOS teletype over video memory.
#include "platform/terminal/screen.h"

#include <algorithm>

namespace ringstay {

namespace {
constexpr uint8_t kConsoleAttribute = 7;
}

Screen::Screen() { video.ClearPage(0); video.ClearPage(1); }

void Screen::Record(uint8_t ch) {
  shown_ += static_cast<char>(ch);
  if (mirror) mirror(ch);
}

void Screen::NewLine(int top, int bottom) {
  Cursor& c = cursor();
  c.column = 1;
  if (c.row < bottom) {
    ++c.row;
    return;
  }
  const int page = video.activePage;
  for (int row = top; row < bottom; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      video.At(page, row, column) = video.At(page, row + 1, column);
    }
  }
  for (int column = 1; column <= VideoMemory::kColumns; ++column) {
    video.At(page, bottom, column) = Cell{' ', kConsoleAttribute};
  }
  c.row = bottom;
}

void Screen::ConsoleWrite(uint8_t ch) {
  Record(ch);
  Cursor& c = cursor();
  const int page = video.activePage;
  switch (ch) {
    case 13:
    case 10:
      NewLine(windowTop_, windowBottom_);
      return;
    case 8:
      if (c.column > 1) {
        --c.column;
        video.At(page, c.row, c.column) = Cell{' ', kConsoleAttribute};
      }
      return;
    case 9:
      do {
        video.At(page, c.row, c.column) = Cell{' ', kConsoleAttribute};
        if (c.column == VideoMemory::kColumns) {
          NewLine(windowTop_, windowBottom_);
          return;
        }
        ++c.column;
      } while ((c.column - 1) % 8 != 0);
      return;
    case 7:
      ++video.bells;
      return;
    case 12:
      ClearTextWindow();
      return;
    default:
      video.At(page, c.row, c.column) = Cell{ch, kConsoleAttribute};
      if (c.column == VideoMemory::kColumns) {
        NewLine(windowTop_, windowBottom_);
      } else {
        ++c.column;
      }
  }
}

void Screen::SetTextWindow(int top, int bottom) {
  windowTop_ = std::clamp(top, 1, VideoMemory::kRows);
  windowBottom_ = std::clamp(bottom, windowTop_, VideoMemory::kRows);
}

void Screen::ClearTextWindow() {
  const int page = video.activePage;
  for (int row = windowTop_; row <= windowBottom_; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      video.At(page, row, column) = Cell{' ', kConsoleAttribute};
    }
  }
  cursor().row = windowTop_;
  cursor().column = 1;
}

void Screen::TeletypeWrite(uint8_t ch) {
  Record(ch);
  Cursor& c = cursor();
  const int page = video.activePage;
  switch (ch) {
    case 13:
      c.column = 1;
      return;
    case 10: {
      const int column = c.column;
      NewLine(1, VideoMemory::kRows);
      c.column = column;
      return;
    }
    case 8:
      if (c.column > 1) --c.column;
      return;
    case 7:
      ++video.bells;
      return;
    default: {
      Cell& cell = video.At(page, c.row, c.column);
      cell.character = ch;
      if (c.column == VideoMemory::kColumns) {
        NewLine(1, VideoMemory::kRows);
      } else {
        ++c.column;
      }
    }
  }
}

void Screen::ClearActivePage() {
  video.ClearPage(video.activePage, kConsoleAttribute);
  cursor() = Cursor{};
}

void Screen::SetActivePage(int page) { video.activePage = page == 1 ? 1 : 0; }

std::string Screen::PageText(int page) const {
  std::string text;
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    std::string line = video.RowText(page, row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace ringstay
