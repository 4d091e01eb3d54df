// Code page 437 to Unicode, for showing the program's byte texts on a modern terminal.
#pragma once

#include <cstdint>
#include <string>

namespace ringstay {

// The glyph of a byte as the PC shows it (control codes included: 1 is a smiley).
char32_t Cp437ToUnicode(uint8_t ch);
std::string Utf8(char32_t codepoint);

}  // namespace ringstay
