// Opening a line by its DEVICE name.
#include "platform/serial/serial_open.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/serial/serial_posix.h"
#include "platform/serial/serial_rfc2217.h"
#include "platform/serial/serial_stdio.h"
#include "platform/serial/serial_stream.h"
#include "platform/serial/serial_telnet_socket.h"

namespace ringstay {

namespace {

// The descriptor of "socket:N", or -1.
int SocketDescriptor(const std::string& name) {
  const std::string digits = name.substr(sizeof kSocketLinePrefix - 1);
  if (digits.empty() || digits.size() > 9 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(digits);
}

}  // namespace

LineOpening OpenSerialLine(const std::string& name) {
  if (name.starts_with("rfc2217://")) return Rfc2217Line::Connect(name);
  if (::strcasecmp(name.c_str(), kStdioLineName) == 0) return StdioLine::Open();
  if (name.starts_with(kSocketLinePrefix)) {
    const int fd = SocketDescriptor(name);
    if (fd < 0) return {nullptr, name + ": expected socket:DESCRIPTOR"};
    return TelnetSocketLine::Adopt(fd, name);
  }
  // O_NONBLOCK so that opening a modem without carrier does not wait for one; O_NOCTTY
  // so that the line never becomes the controlling terminal of the door.
  const int fd = ::open(name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {nullptr, name + ": " + std::strerror(errno)};
  if (::isatty(fd)) return DeviceLine::Adopt(fd, name);
  return {std::make_unique<StreamLine>(fd), {}};
}

}  // namespace ringstay
