// The BIOS keyboard service (INT 16h) with the program's hot-key hook. Keystrokes are
// BIOS words: scan code in the high byte, character code in the low byte.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/waiter.h"

namespace ringstay {

inline constexpr uint16_t kKeyF1 = 0x3B00;
inline constexpr uint16_t kKeyF2 = 0x3C00;
inline constexpr uint16_t kKeyF10 = 0x4400;

// Where keystrokes come from: the operator's terminal, or a test's queue.
class KeyboardDevice {
 public:
  virtual ~KeyboardDevice() = default;
  // Takes one keystroke when one is waiting; never blocks.
  virtual bool Poll(uint16_t& key) = 0;
};

class Keyboard {
 public:
  Keyboard(KeyboardDevice& device, Waiter& waiter) : device_(device), waiter_(waiter) {}

  // Function 01h: is a keystroke waiting? When none is, waits for input for at most
  // one tick first, so that polling loops do not hold a core.
  bool KeyWaiting();
  // Function 00h: takes the keystroke that KeyWaiting reported (0 when there is none).
  uint16_t ReadKey();

  // From now on F1, F2 and F10 are hot keys: they are held as pending instead of being
  // delivered as keystrokes. Before this they are ordinary keys.
  void EnableHotKeys() { hotKeysEnabled_ = true; }
  bool hotKeysEnabled() const { return hotKeysEnabled_; }
  // The oldest pending hot key (kKeyF1, kKeyF2 or kKeyF10), or 0.
  uint16_t TakeHotKey();

 private:
  bool Fetch();  // moves waiting device keys into the buffer; true when one is buffered
  KeyboardDevice& device_;
  Waiter& waiter_;
  std::deque<uint16_t> buffered_;
  std::deque<uint16_t> hotKeys_;
  bool hotKeysEnabled_ = false;
};

}  // namespace ringstay
