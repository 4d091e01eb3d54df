// Requests a unit test of the driver makes the way the program makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/fossil_driver.h"

namespace ringstay {

// The bytes the program would read: peek until something is waiting, then receive.
inline std::string ReceiveBytes(FossilDriver& fossil, uint16_t port, size_t count) {
  std::string got;
  for (int tries = 0; tries < 500 && got.size() < count; ++tries) {
    if (fossil.Peek(port)) got.push_back(static_cast<char>(fossil.Read(port)));
  }
  return got;
}

// Status requests until output is empty, the way WaitOutputSent asks; false when it
// never is.
inline bool WaitOutputSent(FossilDriver& fossil, uint16_t port) {
  for (int tries = 0; tries < 2000; ++tries) {
    if (fossil.Status(port).outputEmpty()) return true;
  }
  return false;
}

}  // namespace ringstay
