// The serial driver emulation over a real line.
#pragma once

#include <functional>
#include <string>

#include "platform/fossil_driver.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/waiter_posix.h"

namespace ringstay {

class PosixFossil : public FossilDriver {
 public:
  PosixFossil(Keyboard& keyboard, Screen& screen, PosixWaiter& waiter);
  ~PosixFossil() override;

  uint16_t Call(uint16_t request, uint16_t port) override;
  std::string OpenFailureReason() const override { return openFailure_; }

  // What a port number is on this machine (the DEVICE setting, else /dev/ttyS<port>).
  std::function<std::string(uint16_t port)> deviceFor;

 private:
  Keyboard& keyboard_;
  Screen& screen_;
  PosixWaiter& waiter_;
  int fd_ = -1;
  std::string openFailure_;
};

}  // namespace ringstay
