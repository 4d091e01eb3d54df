// How far the call-back has come.
#pragma once

#include <cstdint>

namespace ringstay {

struct CallBack {
  // The caller was hung up for the call-back: from then on, until a call-back comes up,
  // nobody is on line and the line's bytes reach the modem's command interpreter.
  bool released = false;
  bool connected = false;
  int16_t attempts = 0;      // a NO DIAL TONE answer does not count
  int16_t dialCommands = 0;  // every dial sent, NO DIAL TONE included
};

}  // namespace ringstay
