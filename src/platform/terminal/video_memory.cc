// Cell storage of the text screen.
#include "platform/terminal/video_memory.h"

#include <algorithm>

namespace ringstay {

namespace {
int ClampRow(int row) { return std::clamp(row, 1, VideoMemory::kRows); }
int ClampColumn(int column) { return std::clamp(column, 1, VideoMemory::kColumns); }
}  // namespace

Cell& VideoMemory::At(int page, int row, int column) {
  return cells_[Page(page)][(ClampRow(row) - 1) * kColumns + ClampColumn(column) - 1];
}

const Cell& VideoMemory::At(int page, int row, int column) const {
  return cells_[Page(page)][(ClampRow(row) - 1) * kColumns + ClampColumn(column) - 1];
}

void VideoMemory::ClearPage(int page, uint8_t attribute) {
  for (Cell& cell : cells_[Page(page)]) cell = Cell{' ', attribute};
}

std::string VideoMemory::RowText(int page, int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(At(page, row, column).character);
  return text;
}

}  // namespace ringstay
