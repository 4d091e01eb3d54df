// Placeholder driver: opens the device; the line functions come with the serial work.
#include "platform/fossil_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ringstay {

PosixFossil::PosixFossil(Keyboard& keyboard, Screen& screen, PosixWaiter& waiter)
    : keyboard_(keyboard), screen_(screen), waiter_(waiter) {}

PosixFossil::~PosixFossil() {
  if (fd_ >= 0) ::close(fd_);
}

uint16_t PosixFossil::Call(uint16_t request, uint16_t port) {
  const uint8_t function = static_cast<uint8_t>(request >> 8);
  const uint8_t argument = static_cast<uint8_t>(request & 0xFF);
  switch (function) {
    case 0x0D:
      return keyboard_.KeyWaiting() ? 0 : kFossilNothing;
    case 0x0E:
      return keyboard_.ReadKey();
    case 0x15:
      screen_.TeletypeWrite(argument);
      return 0;
    case 0x04: {
      const std::string device = deviceFor ? deviceFor(port) : "/dev/ttyS" + std::to_string(port);
      fd_ = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        openFailure_ = device + ": " + std::strerror(errno);
        return 0;
      }
      return kFossilSignature;
    }
    case 0x05:
      if (fd_ >= 0) ::close(fd_);
      fd_ = -1;
      return 0;
    case 0x03:
      return kStatusOutputEmpty | kStatusTransmitRoom;
    case 0x0B:
      return 1;
    case 0x0C:
      waiter_.AwaitInput();
      return kFossilNothing;
    default:
      return 0;
  }
}

}  // namespace ringstay
