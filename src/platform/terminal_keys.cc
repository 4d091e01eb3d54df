// The table from terminal keys to BIOS keystrokes.
#define NCURSES_NOMACROS
#include "platform/terminal_keys.h"

#include <curses.h>

#include "platform/cp437.h"

namespace ringstay {

namespace {

constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

std::optional<uint16_t> FunctionKey(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10))) {
    return Extended(static_cast<uint8_t>(0x3B + (code - KEY_F(1))));
  }
  switch (code) {
    case KEY_F(11): return Extended(0x85);
    case KEY_F(12): return Extended(0x86);
    case KEY_HOME:
    case KEY_A1: return Extended(0x47);
    case KEY_UP: return Extended(0x48);
    case KEY_PPAGE:
    case KEY_A3: return Extended(0x49);
    case KEY_LEFT: return Extended(0x4B);
    case KEY_B2: return Extended(0x4C);
    case KEY_RIGHT: return Extended(0x4D);
    case KEY_END:
    case KEY_C1: return Extended(0x4F);
    case KEY_DOWN: return Extended(0x50);
    case KEY_NPAGE:
    case KEY_C3: return Extended(0x51);
    case KEY_IC: return Extended(0x52);
    case KEY_DC: return Extended(0x53);
    case KEY_BTAB: return Extended(0x0F);
    case KEY_BACKSPACE: return 8;
    case KEY_ENTER: return 13;
    default: return std::nullopt;
  }
}

// Only the upper half is looked up: the glyphs of the control codes (a smiley for 1)
// typed at the keyboard are characters, not control keys.
std::optional<uint8_t> UpperCp437Byte(char32_t codepoint) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (Cp437ToUnicode(static_cast<uint8_t>(byte)) == codepoint) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint16_t> BiosKeystroke(bool isKeyCode, uint32_t code) {
  if (isKeyCode) return FunctionKey(code);
  if (code == 0) return Extended(0x03);  // Ctrl-@, as the BIOS gives Ctrl-2
  if (code == 0x7F) return 8;            // what most terminals send for Backspace
  if (code < 0x80) return static_cast<uint16_t>(code);
  if (const auto byte = UpperCp437Byte(code)) return *byte;
  return std::nullopt;
}

}  // namespace ringstay
