// The screen toolbox: attribute bytes, framed windows, direct video writes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video_memory.h"

namespace ringstay {

uint8_t MakeTextAttribute(int foreground, int background);
// Draws a framed, cleared window around the interior columns left..right, rows
// top..bottom. Effect bit 0: exploding opening; effect > 1: drop shadow.
void DrawWindow(VideoMemory& video, int left, int top, int right, int bottom,
                const std::string& title, int frameStyle, int effect, int foreground,
                int background, int page);
void WriteVideoText(VideoMemory& video, const std::string& text, int row, int column,
                    uint8_t attribute, int page);

}  // namespace ringstay
