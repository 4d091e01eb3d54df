// The screen toolbox: attribute bytes, framed windows, direct video writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/video_memory.h"

namespace ringstay {

// Foreground 0-31 (16-31 blink), background 0-7 (taken modulo 8).
uint8_t MakeTextAttribute(int foreground, int background);

// A window's interior, columns left..right and rows top..bottom, counted from 1.
struct WindowRect {
  int left, top, right, bottom;
  bool operator==(const WindowRect&) const = default;
};
// The rectangles an exploding opening draws, in order, ending with `window`.
std::vector<WindowRect> OpeningSteps(const WindowRect& window);

// Draws a framed, cleared window around the interior columns left..right, rows
// top..bottom. Effect bit 0: exploding opening; effect > 1: drop shadow.
void DrawWindow(VideoMemory& video, int left, int top, int right, int bottom,
                const std::string& title, int frameStyle, int effect, int foreground,
                int background, int page);
void WriteVideoText(VideoMemory& video, const std::string& text, int row, int column,
                    uint8_t attribute, int page);

}  // namespace ringstay
