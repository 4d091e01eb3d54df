// Loaded into ser2net (LD_PRELOAD) for the end-to-end tests: gives the pseudo-terminal
// that stands for the modem's serial port the modem-control lines a pty lacks. ser2net
// asks for them with TIOCMGET (once a second) and sets DTR with TIOCMSET, TIOCMBIS or
// TIOCMBIC; for the pty named by RINGSTAY_SHIM_PTY these are answered here: the carrier
// from the file RINGSTAY_SHIM_CARRIER ("1" or "0", written by the simulated modem), and
// each DTR change written as "1" or "0" to the FIFO RINGSTAY_SHIM_DTR, which the modem
// reads. Every other request goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

namespace {

using IoctlFunction = int (*)(int, unsigned long, ...);

bool dtr = true;  // as the port is found when it is opened
bool rts = true;

// Whether `fd` is the simulated modem's pty.
bool IsModemPort(int fd) {
  const char* path = std::getenv("RINGSTAY_SHIM_PTY");
  struct stat named {};
  struct stat opened {};
  return path != nullptr && ::stat(path, &named) == 0 && ::fstat(fd, &opened) == 0 &&
         S_ISCHR(opened.st_mode) && opened.st_rdev == named.st_rdev;
}

bool CarrierUp() {
  const char* path = std::getenv("RINGSTAY_SHIM_CARRIER");
  if (path == nullptr) return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char state = '0';
  const bool read = ::read(fd, &state, 1) == 1;
  ::close(fd);
  return read && state == '1';
}

void SetDtr(bool on) {
  if (on == dtr) return;
  dtr = on;
  const char* path = std::getenv("RINGSTAY_SHIM_DTR");
  if (path == nullptr) return;
  const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;  // no modem listening
  (void)!::write(fd, on ? "1" : "0", 1);
  ::close(fd);
}

int ModemLines(unsigned long request, int* bits) {
  switch (request) {
    case TIOCMGET:
      *bits = TIOCM_DSR | TIOCM_CTS | (CarrierUp() ? TIOCM_CAR : 0) | (dtr ? TIOCM_DTR : 0) |
              (rts ? TIOCM_RTS : 0);
      return 0;
    case TIOCMSET:
      rts = (*bits & TIOCM_RTS) != 0;
      SetDtr((*bits & TIOCM_DTR) != 0);
      return 0;
    case TIOCMBIS:
    case TIOCMBIC:
      if ((*bits & TIOCM_RTS) != 0) rts = request == TIOCMBIS;
      if ((*bits & TIOCM_DTR) != 0) SetDtr(request == TIOCMBIS);
      return 0;
    default:
      return -1;
  }
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  const bool modemLines =
      request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
  if (modemLines && argument != nullptr && IsModemPort(fd)) {
    return ModemLines(request, static_cast<int*>(argument));
  }
  static const auto next = reinterpret_cast<IoctlFunction>(::dlsym(RTLD_NEXT, "ioctl"));
  return next(fd, request, argument);
}
