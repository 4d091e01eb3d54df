// The check's trial of an rfc2217:// DEVICE: does a port server answer there? Any TCP
// listener takes a connection; only a port server agrees to the COM-PORT option.
#pragma once

#include <string>

namespace ringstay {

struct PortServerTrial {
  bool connected = false;
  bool answered = false;  // the server took the COM-PORT option up
  // When not answered: why not ("Connection refused", "refused the COM-PORT option").
  std::string failure;
};

// Connects to "HOST:PORT" ("[v6 address]:PORT" too), offers the COM-PORT option and waits
// at most `seconds` for the answer, then closes. Nothing else is sent: DTR and the line
// settings of a port that a node may be using stay as they are.
PortServerTrial TryPortServer(const std::string& hostAndPort, double seconds);

}  // namespace ringstay
