// Keystroke buffering and the hot-key hook.
#include "platform/terminal/keyboard.h"

namespace ringstay {

namespace {
bool IsHotKey(uint16_t key) { return key == kKeyF1 || key == kKeyF2 || key == kKeyF10; }
}  // namespace

bool Keyboard::Fetch() {
  uint16_t key = 0;
  while (device_.Poll(key)) {
    if (IsHotKey(key)) {
      if (hotKeysEnabled_) hotKeys_.push_back(key);
    } else if (buffered_.size() < kBufferedKeys) {
      buffered_.push_back(key);
    }
  }
  return !buffered_.empty();
}

void Keyboard::EnableHotKeys() {
  Fetch();
  hotKeysEnabled_ = true;
}

bool Keyboard::KeyWaiting() {
  if (Fetch()) return true;
  waiter_.AwaitInput();
  return Fetch();
}

uint16_t Keyboard::ReadKey() {
  if (buffered_.empty() && !Fetch()) return 0;
  const uint16_t key = buffered_.front();
  buffered_.pop_front();
  return key;
}

uint16_t Keyboard::TakeHotKey() {
  Fetch();
  if (hotKeys_.empty()) return 0;
  const uint16_t key = hotKeys_.front();
  hotKeys_.pop_front();
  return key;
}

}  // namespace ringstay
