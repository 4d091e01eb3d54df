// Keys read from the operator's terminal, turned into the BIOS keystrokes the program
// expects from the PC keyboard.
#pragma once

#include <cstdint>
#include <optional>

namespace ringstay {

// The BIOS keystroke (scan code << 8 | character code) for one key as ncurses decodes
// it: with `isKeyCode` a function key (KEY_F(1), KEY_UP, ...), otherwise `code` is the
// Unicode character typed. Empty for a key the PC keyboard has no keystroke for.
std::optional<uint16_t> BiosKeystroke(bool isKeyCode, uint32_t code);

}  // namespace ringstay
