// A TCP connection to a port server, made within a time.
#pragma once

#include <string>

namespace ringstay {

// A connected non-blocking socket (close-on-exec) to `host` and `port`, trying each
// address the name gives in turn within `timeoutMs` in all; -1 with `failure` set to the
// resolver's or the system's words.
int ConnectTcp(const std::string& host, const std::string& port, int timeoutMs,
               std::string& failure);

}  // namespace ringstay
