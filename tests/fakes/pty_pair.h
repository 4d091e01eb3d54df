// A pseudo-terminal pair for tests of the serial line: the driver opens the terminal end
// by its path, the test plays the modem on the other end. A pseudo-terminal has no modem
// lines, so it serves data-flow tests only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace ringstay {

struct PtyPair {
  PtyPair() {
    char name[256] = {};
    if (::openpty(&modem, &terminal, name, nullptr, nullptr) == 0) {
      path = name;
      ::fcntl(modem, F_SETFL, ::fcntl(modem, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PtyPair() {
    if (modem >= 0) ::close(modem);
    if (terminal >= 0) ::close(terminal);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return modem >= 0 && terminal >= 0; }

  // What the terminal end sent, up to `count` bytes, waiting at most a few seconds for
  // them so that a broken driver fails the test instead of hanging it.
  std::string Take(size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd ready{modem, POLLIN, 0};
      if (::poll(&ready, 1, 5000) <= 0) break;
      char chunk[4096];
      const ssize_t n = ::read(modem, chunk, std::min(sizeof chunk, count - got.size()));
      if (n <= 0) break;
      got.append(chunk, static_cast<size_t>(n));
    }
    return got;
  }

  // Everything the terminal end has sent so far, without waiting.
  std::string TakeWaiting() {
    std::string got;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(modem, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<size_t>(n));
    return got;
  }

  void Send(const std::string& bytes) {
    [[maybe_unused]] const ssize_t n = ::write(modem, bytes.data(), bytes.size());
  }

  termios TerminalSettings() const {
    termios settings{};
    ::tcgetattr(terminal, &settings);
    return settings;
  }

  int modem = -1;     // the test's end
  int terminal = -1;  // held open so the line never hangs up under the test
  std::string path;   // what the driver opens
};

}  // namespace ringstay
