// The BIOS keyboard service (INT 16h) with the program's hot-key hook. Keystrokes are
// BIOS words: scan code in the high byte, character code in the low byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/time/waiter.h"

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
  // delivered as keystrokes. A key is judged by when it was pressed: what is still
  // waiting at the device now was pressed before, so it is taken first under the old
  // rule. F1, F2 and F10 pressed before this are dropped: they were meant as hot keys
  // (perhaps for the previous caller), and as keystrokes they would reach the caller's
  // first answer as NUL characters. Other keys typed before it stay, in order.
  void EnableHotKeys();
  bool hotKeysEnabled() const { return hotKeysEnabled_; }
  // The oldest pending hot key (kKeyF1, kKeyF2 or kKeyF10), or 0.
  uint16_t TakeHotKey();

 private:
  // Keys typed between two reads wait here, every one in order. BIOS kept 15; a pasted
  // line is longer than that, and memory is no concern at this size. Beyond it further
  // keys are dropped, so a stuck key cannot grow the buffer without end.
  static constexpr size_t kBufferedKeys = 256;

  bool Fetch();  // moves waiting device keys into the buffer; true when one is buffered
  KeyboardDevice& device_;
  Waiter& waiter_;
  std::deque<uint16_t> buffered_;
  std::deque<uint16_t> hotKeys_;
  bool hotKeysEnabled_ = false;
};

}  // namespace ringstay
