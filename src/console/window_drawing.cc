// Placeholder until this subsystem is built.
#include "console/window_drawing.h"

namespace ringstay {

uint8_t MakeTextAttribute(int, int) { return 7; }
void DrawWindow(VideoMemory&, int, int, int, int, const std::string&, int, int, int, int, int) {}
void WriteVideoText(VideoMemory&, const std::string&, int, int, uint8_t, int) {}

}  // namespace ringstay
