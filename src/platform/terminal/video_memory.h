// The PC text screen: two pages of 25 x 80 cells, each a code page 437 byte and an
// attribute, with a cursor per page and the page on display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ringstay {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 7;
};

struct Cursor {
  int row = 1;  // 1-based, as the program counts
  int column = 1;
  bool visible = true;
};

class VideoMemory {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPages = 2;

  // Rows and columns count from 1; out-of-range positions are clamped, never written
  // outside the page.
  Cell& At(int page, int row, int column);
  const Cell& At(int page, int row, int column) const;
  Cursor& CursorOf(int page) { return cursors_[Page(page)]; }
  const Cursor& CursorOf(int page) const { return cursors_[Page(page)]; }

  void ClearPage(int page, uint8_t attribute = 7);
  // The characters of one row, all 80 of them.
  std::string RowText(int page, int row) const;

  int activePage = 0;
  unsigned bells = 0;  // bells rung so far; the renderer beeps when it grows

 private:
  static int Page(int page) { return page == 1 ? 1 : 0; }
  std::array<std::array<Cell, kRows * kColumns>, kPages> cells_{};
  std::array<Cursor, kPages> cursors_{};
};

}  // namespace ringstay
