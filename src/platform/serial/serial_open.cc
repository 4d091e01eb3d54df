// Opening a line by its DEVICE name.
#include "platform/serial/serial_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/serial/serial_posix.h"
#include "platform/serial/serial_rfc2217.h"
#include "platform/serial/serial_stream.h"

namespace ringstay {

LineOpening OpenSerialLine(const std::string& name) {
  if (name.starts_with("rfc2217://")) return Rfc2217Line::Connect(name);
  // O_NONBLOCK so that opening a modem without carrier does not wait for one; O_NOCTTY
  // so that the line never becomes the controlling terminal of the door.
  const int fd = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {nullptr, name + ": " + std::strerror(errno)};
  if (::isatty(fd)) return DeviceLine::Adopt(fd, name);
  return {std::make_unique<StreamLine>(fd), {}};
}

}  // namespace ringstay
