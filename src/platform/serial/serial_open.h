// Picks the line backend that a DEVICE name asks for.
#pragma once

#include <string>

#include "platform/serial/serial_line.h"

namespace ringstay {

// The names of the host's own connections: the door's standard input and output, and a
// telnet socket the door inherited ("socket:5").
inline constexpr char kStdioLineName[] = "STDIO";
inline constexpr char kSocketLinePrefix[] = "socket:";
inline std::string SocketLineName(int fd) { return kSocketLinePrefix + std::to_string(fd); }

// "rfc2217://HOST:PORT": an RFC 2217 network port. "STDIO" (in any case) and
// "socket:N": the host's connection (above). A path: a termios device when it is a
// terminal, a plain byte stream otherwise (/dev/null for a test at the keyboard).
LineOpening OpenSerialLine(const std::string& name);

}  // namespace ringstay
