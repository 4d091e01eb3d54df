// The caller's line on standard input and output.
#include "platform/serial/serial_stdio.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace ringstay {

namespace {

constexpr char kName[] = "STDIO";

// A descriptor's file flags, or -1 with `failure` set when it is not open.
int FlagsOf(int fd, const char* which, std::string& failure) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) failure = std::string(kName) + ": " + which + ": " + std::strerror(errno);
  return flags;
}

}  // namespace

LineOpening StdioLine::Open(int input, int output) {
  std::unique_ptr<StdioLine> line(new StdioLine(input, output));
  std::string failure;
  line->inputFlags_ = FlagsOf(input, "standard input", failure);
  if (line->inputFlags_ < 0) return {nullptr, failure};
  line->outputFlags_ = FlagsOf(output, "standard output", failure);
  if (line->outputFlags_ < 0) {
    line->inputFlags_ = -1;
    return {nullptr, failure};
  }
  ::signal(SIGPIPE, SIG_IGN);
  if (::tcgetattr(input, &line->modes_) == 0) {
    line->terminal_ = true;
    termios raw = line->modes_;
    ::cfmakeraw(&raw);
    // Reads never wait: the descriptor is non-blocking as well.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(input, TCSANOW, &raw);
  }
  // On a pseudo-terminal both are one open file, whose flags the host shares.
  ::fcntl(input, F_SETFL, line->inputFlags_ | O_NONBLOCK);
  ::fcntl(output, F_SETFL, line->outputFlags_ | O_NONBLOCK);
  return {std::move(line), {}};
}

StdioLine::~StdioLine() {
  if (terminal_) ::tcsetattr(input_, TCSANOW, &modes_);
  // Output first: where both are one open file, the input's flags are the last word,
  // and they are the same flags as found.
  if (outputFlags_ >= 0) ::fcntl(output_, F_SETFL, outputFlags_);
  if (inputFlags_ >= 0) ::fcntl(input_, F_SETFL, inputFlags_);
}

LineRead StdioLine::Read(std::span<uint8_t> into) {
  if (gone_) return {0, true};
  const LineRead got = ReadAvailable(input_, into, Descriptor::kFile);
  if (got.closed) gone_ = true;
  return got;
}

size_t StdioLine::Write(std::span<const uint8_t> data) {
  if (gone_) return data.size();
  const LineWrite written = WriteAvailable(output_, data, Descriptor::kFile);
  if (written.closed) {
    // EPIPE, EIO: nobody reads any more, and holding the output would fill the driver.
    gone_ = true;
    return data.size();
  }
  return written.count;
}

size_t StdioLine::QueuedBytes() {
  int queued = 0;
  if (!terminal_ || gone_ || ::ioctl(output_, TIOCOUTQ, &queued) != 0 || queued <= 0) {
    return 0;
  }
  return static_cast<size_t>(queued);
}

void StdioLine::PurgeInput() {
  if (gone_) return;
  if (terminal_) {
    ::tcflush(input_, TCIFLUSH);
    return;
  }
  // A pipe has no purge of its own: what is waiting is read and dropped.
  uint8_t chunk[4096];
  for (int round = 0; round < 16; ++round) {
    const LineRead got = Read(chunk);
    if (got.closed || got.count < sizeof chunk) return;
  }
}

}  // namespace ringstay
