// The screen toolbox: attribute bytes, framed windows with an exploding opening and a
// shadow, and text written straight into video memory without moving the cursor.
#include "console/window_drawing.h"

#include <algorithm>
#include <array>

namespace ringstay {

namespace {

struct FrameStyle {
  uint8_t topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};

FrameStyle FrameStyleOf(int style) {
  static constexpr std::array<FrameStyle, 5> kStyles = {{
      {32, 32, 32, 32, 32, 32, 32},
      {218, 196, 191, 179, 192, 196, 217},
      {201, 205, 187, 186, 200, 205, 188},
      {214, 196, 183, 186, 211, 196, 189},
      {213, 205, 184, 179, 212, 205, 190},
  }};
  // A negative style is no style at all: the border of blanks of the default 0.
  return kStyles[static_cast<size_t>(std::clamp(style, 0, 4))];
}

// Cells off the page are dropped, so a frame or shadow at the screen's edge is cut
// there instead of landing on the opposite edge.
void PutCell(VideoMemory& video, int page, int row, int column, uint8_t ch, uint8_t attribute) {
  if (row < 1 || row > VideoMemory::kRows || column < 1 || column > VideoMemory::kColumns) return;
  video.At(page, row, column) = Cell{ch, attribute};
}

void PutLine(VideoMemory& video, int page, int row, int column, const std::string& line,
             uint8_t attribute) {
  for (size_t i = 0; i < line.size(); ++i) {
    PutCell(video, page, row, column + static_cast<int>(i), static_cast<uint8_t>(line[i]),
            attribute);
  }
}

void DrawAt(VideoMemory& video, const WindowRect& r, const std::string& title,
            const FrameStyle& frame, int effect, uint8_t attribute, uint8_t shadowAttribute,
            int page) {
  const int width = r.right - r.left + 1;
  const auto fill = static_cast<size_t>(width);
  std::string topLine = std::string(1, static_cast<char>(frame.topLeft)) +
                        std::string(fill, static_cast<char>(frame.top)) +
                        static_cast<char>(frame.topRight);
  const std::string middleLine = std::string(1, static_cast<char>(frame.side)) +
                                 std::string(fill, ' ') + static_cast<char>(frame.side);
  const std::string bottomLine = std::string(1, static_cast<char>(frame.bottomLeft)) +
                                 std::string(fill, static_cast<char>(frame.bottom)) +
                                 static_cast<char>(frame.bottomRight);
  if (!title.empty() && static_cast<int>(title.size()) + 2 < width) {
    topLine.replace(1, title.size() + 2, "[" + title + "]");
  }
  PutLine(video, page, r.top - 1, r.left - 1, topLine, attribute);
  for (int row = r.top; row <= r.bottom; ++row) {
    PutLine(video, page, row, r.left - 1, middleLine, attribute);
  }
  PutLine(video, page, r.bottom + 1, r.left - 1, bottomLine, attribute);
  if (effect > 1) {
    for (int row = r.top; row <= r.bottom + 1; ++row) {
      PutLine(video, page, row, r.left - 3, "  ", shadowAttribute);
    }
    PutLine(video, page, r.bottom + 2, r.left - 3, std::string(fill + 2, ' '), shadowAttribute);
  }
}

}  // namespace

uint8_t MakeTextAttribute(int foreground, int background) {
  return static_cast<uint8_t>((background & 7) * 16 + (foreground & 16) * 8 + (foreground & 15));
}

void DrawWindow(VideoMemory& video, int left, int top, int right, int bottom,
                const std::string& title, int frameStyle, int effect, int foreground,
                int background, int page) {
  // An inside-out rectangle has no window to draw.
  if (right < left || bottom < top) return;
  const uint8_t attribute = MakeTextAttribute(foreground, background);
  const auto shadowAttribute = static_cast<uint8_t>(foreground & 15);
  const FrameStyle frame = FrameStyleOf(frameStyle);
  const WindowRect window{left, top, right, bottom};
  if ((effect & 1) == 0) {
    DrawAt(video, window, title, frame, effect, attribute, shadowAttribute, page);
    return;
  }
  for (const WindowRect& step : OpeningSteps(window)) {
    DrawAt(video, step, title, frame, effect, attribute, shadowAttribute, page);
  }
}

std::vector<WindowRect> OpeningSteps(const WindowRect& window) {
  std::vector<WindowRect> steps;
  if (window.right < window.left || window.bottom < window.top) return steps;
  // The opening grows from the middle, three columns and one row a side per step; the
  // middle rectangle itself is never drawn, unless it is already the whole window.
  const int halfWidth = (window.right - window.left) / 2;
  const int halfHeight = (window.bottom - window.top) / 2;
  WindowRect current{window.left + halfWidth, window.top + halfHeight, window.right - halfWidth,
                     window.bottom - halfHeight};
  do {
    current.left = std::max(window.left, current.left - 3);
    current.right = std::min(window.right, current.right + 3);
    current.top = std::max(window.top, current.top - 1);
    current.bottom = std::min(window.bottom, current.bottom + 1);
    steps.push_back(current);
  } while (!(current == window));
  return steps;
}

void WriteVideoText(VideoMemory& video, const std::string& text, int row, int column,
                    uint8_t attribute, int page) {
  // Consecutive cells, so a text that runs past the row's end goes on at the start of the
  // next row; nothing is written past the last cell of the page.
  constexpr int kCells = VideoMemory::kRows * VideoMemory::kColumns;
  int cell = (row - 1) * VideoMemory::kColumns + (column - 1);
  for (char ch : text) {
    if (cell >= kCells) return;
    if (cell >= 0) {
      video.At(page, cell / VideoMemory::kColumns + 1, cell % VideoMemory::kColumns + 1) =
          Cell{static_cast<uint8_t>(ch), attribute};
    }
    ++cell;
  }
}

}  // namespace ringstay
