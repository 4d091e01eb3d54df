// termios and modem-line control for a serial device.
#include "platform/serial/serial_posix.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ringstay {
namespace {

struct Speed {
  speed_t code;
  int bitsPerSecond;
};

constexpr Speed kSpeeds[] = {
    {B300, 300},     {B600, 600},       {B1200, 1200},     {B2400, 2400},
    {B4800, 4800},   {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
};

int RateOf(speed_t code) {
  for (const Speed& speed : kSpeeds) {
    if (speed.code == code) return speed.bitsPerSecond;
  }
  return 0;
}

speed_t SpeedCode(int bitsPerSecond) {
  for (const Speed& speed : kSpeeds) {
    if (speed.bitsPerSecond == bitsPerSecond) return speed.code;
  }
  return B0;
}

tcflag_t WordLength(int dataBits) {
  switch (dataBits) {
    case 5:
      return CS5;
    case 6:
      return CS6;
    case 7:
      return CS7;
    default:
      return CS8;
  }
}

// A UART's transmit FIFO: bytes the kernel no longer counts as queued but that are still
// to leave the line.
constexpr size_t kUartFifoBytes = 16;
// The longest a hang-up or the close waits for output to leave the line.
constexpr double kLongestWireWait = 2.0;

}  // namespace

void MakeRawModemLine(termios& settings) {
  // Raw data: no echo, line editing, signals, CR/LF translation or output processing.
  // XON/XOFF on output goes because a caller's Ctrl-Q and Ctrl-S are data; RTS/CTS and
  // IXOFF stay as the BBS set them, since the modem link may rely on them.
  settings.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CLOCAL: a carrier drop never hangs up the descriptor or signals the process. HUPCL
  // off: closing never drops DTR, so a caller on line when the program ends stays on.
  settings.c_cflag |= CLOCAL | CREAD;
  settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
}

void ApplyLineParameters(termios& settings, const LineParameters& parameters) {
  const speed_t speed = SpeedCode(parameters.bitsPerSecond);
  if (speed != B0) {
    ::cfsetispeed(&settings, speed);
    ::cfsetospeed(&settings, speed);
  }
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  settings.c_cflag |= WordLength(parameters.dataBits);
  if (parameters.parity != Parity::kNone) settings.c_cflag |= PARENB;
  if (parameters.parity == Parity::kOdd) settings.c_cflag |= PARODD;
  if (parameters.stopBits == 2) settings.c_cflag |= CSTOPB;
}

LineOpening DeviceLine::Adopt(int fd, const std::string& name) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, name + ": " + std::strerror(error)};
  }
  const termios adopted = settings;
  MakeRawModemLine(settings);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
    const int error = errno;
    ::close(fd);
    return {nullptr, name + ": " + std::strerror(error)};
  }
  return {
      std::unique_ptr<SerialLine>(new DeviceLine(fd, adopted, RateOf(::cfgetospeed(&settings)))),
      {}};
}

DeviceLine::~DeviceLine() {
  termios restored = adopted_;
  // Someone sharing the port may have set HUPCL meanwhile, or the BBS before us; either
  // way our close must not hang up.
  restored.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  // Speed 0 would drop DTR at once; the call-back's speed then stays.
  termios now{};
  const bool current = ::tcgetattr(fd_, &now) == 0;
  if (::cfgetospeed(&restored) == B0 && current) {
    ::cfsetispeed(&restored, ::cfgetispeed(&now));
    ::cfsetospeed(&restored, ::cfgetospeed(&now));
  }
  // The last bytes still leave at the speed they were sent at.
  if (current && ::cfgetospeed(&now) != ::cfgetospeed(&restored)) AwaitWire();
  ::tcsetattr(fd_, TCSANOW, &restored);
}

void DeviceLine::AwaitWire() {
  const double seconds =
      std::min(SecondsOnTheWire(QueuedBytes() + kUartFifoBytes, bitsPerSecond_), kLongestWireWait);
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(seconds);
  pause.tv_nsec = static_cast<long>((seconds - static_cast<double>(pause.tv_sec)) * 1e9);
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

size_t DeviceLine::QueuedBytes() {
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= 0) return 0;
  return static_cast<size_t>(queued);
}

void DeviceLine::AbandonOutput() {
  ::tcflush(fd_, TCOFLUSH);
  StreamLine::AbandonOutput();
}

bool DeviceLine::Carrier() {
  int lines = 0;
  return ::ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CD) != 0;
}

void DeviceLine::SetDtr(bool on) {
  // The kernel's count leaves out the UART's FIFO; a hang-up must not cut its bytes off.
  if (!on) AwaitWire();
  const int dtr = TIOCM_DTR;
  ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &dtr);
}

void DeviceLine::SetParameters(const LineParameters& parameters) {
  termios settings{};
  if (::tcgetattr(fd_, &settings) != 0) return;
  ApplyLineParameters(settings, parameters);
  // Not TCSADRAIN: that blocks until output has left, for ever on a stalled line.
  if (::tcsetattr(fd_, TCSANOW, &settings) == 0) {
    bitsPerSecond_ = RateOf(::cfgetospeed(&settings));
  }
}

void DeviceLine::PurgeInput() { ::tcflush(fd_, TCIFLUSH); }

}  // namespace ringstay
