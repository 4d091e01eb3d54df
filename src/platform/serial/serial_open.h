// Picks the line backend that a DEVICE name asks for.
#pragma once

#include <string>

#include "platform/serial/serial_line.h"

namespace ringstay {

// "rfc2217://HOST:PORT": an RFC 2217 network port. A path: a termios device when it is
// a terminal, a plain byte stream otherwise (/dev/null for a test at the keyboard).
LineOpening OpenSerialLine(const std::string& name);

}  // namespace ringstay
