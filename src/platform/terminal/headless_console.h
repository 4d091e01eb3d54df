// The console when standard output is not a terminal: the screen lives in memory only,
// every character shown locally is also written to standard output as UTF-8, and there
// is no local keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"

namespace ringstay {

// The UTF-8 text standard output gets for one byte shown locally. CR, LF, tab and
// backspace pass as themselves, a bell is dropped, every other byte is its glyph, so no
// byte can reach the reader's terminal as an escape sequence.
std::string HeadlessText(uint8_t ch);

// Mirrors `screen` to the file descriptor `fd` (standard output) a line at a time: what
// is shown is written at each line feed, when Flush is called (before every wait, so a
// prompt is out while the program waits for its answer) and when the mirror goes.
class HeadlessMirror {
 public:
  HeadlessMirror(Screen& screen, int fd);
  ~HeadlessMirror();
  HeadlessMirror(const HeadlessMirror&) = delete;
  HeadlessMirror& operator=(const HeadlessMirror&) = delete;

  void Flush();

 private:
  void Show(uint8_t ch);
  Screen& screen_;
  int fd_;
  std::string pending_;  // shown since the last write, as UTF-8
};
// Writes what `screen` has shown so far, for a mirror attached late.
void ReplayShown(const Screen& screen, int fd);
// Writes the platform's own line (why there is no status screen) with its line end.
void WriteHeadlessLine(int fd, const std::string& text);

class NoKeyboard : public KeyboardDevice {
 public:
  bool Poll(uint16_t&) override { return false; }
};

}  // namespace ringstay
