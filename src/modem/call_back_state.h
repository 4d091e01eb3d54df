// How far the call-back has come.
#pragma once

#include <cstdint>

namespace ringstay {

struct CallBack {
  bool connected = false;    // a carrier came up after a dial, or the caller is local
  int16_t attempts = 0;      // a NO DIAL TONE answer does not count
  int16_t dialCommands = 0;  // every dial sent, NO DIAL TONE included
};

}  // namespace ringstay
