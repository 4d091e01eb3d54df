// The last-resort restore of the terminal, safe to run inside a signal handler.
#include "platform/terminal/terminal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ringstay {

namespace {

// Signals whose default action ends the process and that the program does not handle
// itself (SIGHUP, SIGTERM and SIGINT only set the stop flag).
constexpr int kFatalSignals[] = {SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                 SIGFPE,  SIGSEGV, SIGUSR1, SIGUSR2, SIGALRM,
                                 SIGXCPU, SIGXFSZ, SIGSYS,  SIGPROF, SIGVTALRM};
constexpr int kMaxSignal = 65;

struct Guard {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios modes{};
  char reset[256] = {};
  size_t resetLength = 0;
  bool installed = false;
  struct sigaction previous[kMaxSignal] = {};
};
Guard g_guard;

void RestoreNow() {
  if (!g_guard.armed) return;
  g_guard.armed = 0;
  size_t done = 0;
  while (done < g_guard.resetLength) {
    const ssize_t written = ::write(g_guard.fd, g_guard.reset + done, g_guard.resetLength - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  ::tcsetattr(g_guard.fd, TCSANOW, &g_guard.modes);
}

void RestoreAtExit() { RestoreNow(); }

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  RestoreNow();
  // Hand the signal to whoever had it before (the default action, or a sanitizer). A
  // fault raised by the processor comes back by itself when the handler returns.
  ::sigaction(signal, &g_guard.previous[signal], nullptr);
  const bool hardwareFault = info != nullptr && info->si_code > 0 &&
                             (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
                              signal == SIGILL || signal == SIGTRAP);
  if (!hardwareFault) ::raise(signal);
}

void InstallOnce() {
  if (g_guard.installed) return;
  g_guard.installed = true;
  std::atexit(RestoreAtExit);
  for (int signal : kFatalSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    if (current.sa_handler == SIG_IGN && !(current.sa_flags & SA_SIGINFO)) continue;
    g_guard.previous[signal] = current;
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void ArmTerminalGuard(int fd, const termios& modes, const std::string& resetSequence) {
  g_guard.armed = 0;
  g_guard.fd = fd;
  g_guard.modes = modes;
  g_guard.resetLength = std::min(resetSequence.size(), sizeof g_guard.reset);
  std::memcpy(g_guard.reset, resetSequence.data(), g_guard.resetLength);
  InstallOnce();
  g_guard.armed = 1;
}

void DisarmTerminalGuard() { g_guard.armed = 0; }

}  // namespace ringstay
