// The table from terminal keys to BIOS keystrokes.
#define NCURSES_NOMACROS
#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/terminal/cp437.h"

namespace ringstay {

namespace {

constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

struct FunctionKeyRow {
  int code;
  uint16_t keystroke;
};

// The keypad's own codes (KEY_A1 ...) come from terminals that tell its keys apart.
constexpr FunctionKeyRow kFunctionKeys[] = {
    {KEY_F(11), Extended(0x85)}, {KEY_F(12), Extended(0x86)},
    {KEY_HOME, Extended(0x47)},  {KEY_A1, Extended(0x47)},
    {KEY_UP, Extended(0x48)},    {KEY_PPAGE, Extended(0x49)},
    {KEY_A3, Extended(0x49)},    {KEY_LEFT, Extended(0x4B)},
    {KEY_B2, Extended(0x4C)},    {KEY_RIGHT, Extended(0x4D)},
    {KEY_END, Extended(0x4F)},   {KEY_C1, Extended(0x4F)},
    {KEY_DOWN, Extended(0x50)},  {KEY_NPAGE, Extended(0x51)},
    {KEY_C3, Extended(0x51)},    {KEY_IC, Extended(0x52)},
    {KEY_DC, Extended(0x53)},    {KEY_BTAB, Extended(0x0F)},
    {KEY_BACKSPACE, 8},          {KEY_ENTER, 13},
};

std::optional<uint16_t> FunctionKey(uint32_t code) {
  if (code >= static_cast<uint32_t>(KEY_F(1)) && code <= static_cast<uint32_t>(KEY_F(10))) {
    return Extended(static_cast<uint8_t>(0x3B + (code - KEY_F(1))));  // F1 3Bh ... F10 44h
  }
  for (const FunctionKeyRow& row : kFunctionKeys) {
    if (static_cast<uint32_t>(row.code) == code) return row.keystroke;
  }
  return std::nullopt;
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
