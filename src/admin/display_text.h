// Shows the program's byte texts (code page 437, possibly with control characters) on
// the operator's terminal without letting any byte act as a terminal control.
#pragma once

#include <string>

namespace ringstay {

// Control characters as \r, \t or \xNN, a backslash doubled, every other byte as its
// code page 437 glyph in UTF-8.
std::string Printable(const std::string& bytes);
// The same in double quotes (a quote inside shown as \"), so blanks at either end show.
std::string Quoted(const std::string& bytes);
// A value in a message: as written when nothing in it could be missed or misread,
// Quoted when it is empty, has a blank at either end, or holds a quote or a control.
std::string ShownValue(const std::string& bytes);

}  // namespace ringstay
