// The terminal key to BIOS keystroke table.
#define NCURSES_NOMACROS
#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include "platform/terminal/keyboard.h"

namespace ringstay {
namespace {

struct KeyCase {
  const char* name;
  bool isKeyCode;
  uint32_t code;
  std::optional<uint16_t> expected;
};

TEST(BiosKeystroke, MapsTerminalKeysToPcKeystrokes) {
  const KeyCase kCases[] = {
      {"F1 is the chat key", true, KEY_F(1), kKeyF1},
      {"F2 is the shell key", true, KEY_F(2), kKeyF2},
      {"F3", true, KEY_F(3), 0x3D00},
      {"F9", true, KEY_F(9), 0x4300},
      {"F10 is the twit key", true, KEY_F(10), kKeyF10},
      {"F11 has its own scan code", true, KEY_F(11), 0x8500},
      {"F12", true, KEY_F(12), 0x8600},
      {"F13 has none", true, KEY_F(13), std::nullopt},
      {"up", true, KEY_UP, 0x4800},
      {"down", true, KEY_DOWN, 0x5000},
      {"left", true, KEY_LEFT, 0x4B00},
      {"right", true, KEY_RIGHT, 0x4D00},
      {"home", true, KEY_HOME, 0x4700},
      {"end", true, KEY_END, 0x4F00},
      {"page up", true, KEY_PPAGE, 0x4900},
      {"page down", true, KEY_NPAGE, 0x5100},
      {"insert", true, KEY_IC, 0x5200},
      {"delete key", true, KEY_DC, 0x5300},
      {"keypad home", true, KEY_A1, 0x4700},
      {"backspace key", true, KEY_BACKSPACE, 8},
      {"keypad enter", true, KEY_ENTER, 13},
      {"resize is no key", true, KEY_RESIZE, std::nullopt},
      {"mouse is no key", true, KEY_MOUSE, std::nullopt},
      {"letter", false, 'a', 'a'},
      {"capital", false, 'Z', 'Z'},
      {"digit", false, '7', '7'},
      {"enter", false, '\r', 13},
      {"line feed stays itself", false, '\n', 10},
      {"ESC", false, 27, 27},
      {"tab", false, '\t', 9},
      {"DEL byte is backspace", false, 0x7F, 8},
      {"control-H", false, 8, 8},
      {"control-A", false, 1, 1},
      {"control-@", false, 0, 0x0300},
      {"e acute", false, 0x00E9, 0x82},
      {"u umlaut", false, 0x00FC, 0x81},
      {"pound sign", false, 0x00A3, 0x9C},
      {"double corner", false, 0x2554, 201},
      {"square", false, 0x25A0, 254},
      {"no-break space", false, 0x00A0, 255},
      {"smiley glyph is not control-A", false, 0x263A, std::nullopt},
      {"euro is not in the code page", false, 0x20AC, std::nullopt},
      {"outside the BMP", false, 0x1F600, std::nullopt},
  };
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BiosKeystroke(c.isKeyCode, c.code), c.expected);
  }
}

}  // namespace
}  // namespace ringstay
