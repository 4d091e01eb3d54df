// The operator's shell: the terminal is handed over, the shell runs in the foreground,
// and the screen comes back from video memory.
#include "platform/process/shell_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace ringstay {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string CannotStart(const std::string& path, int error) {
  return "cannot start " + path + ": " + std::strerror(error);
}

// Waits for the shell. A stop signal meanwhile hangs the shell up, and kills it if it
// is still there two seconds later, so the door still ends when the BBS asks it to.
// The flag is looked at every 50 ms rather than on EINTR alone: a signal that came
// just before the wait began would otherwise go unseen.
void WaitForShell(pid_t child, StopFlag& stop) {
  constexpr long kPollMs = 50;
  constexpr long kGraceMs = 2000;
  long sinceHangUp = -1;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) return;
    if (stop.raised && sinceHangUp < 0) {
      ::kill(child, SIGHUP);
      sinceHangUp = 0;
    } else if (sinceHangUp >= kGraceMs) {
      ::kill(child, SIGKILL);
    }
    const timespec pause{0, kPollMs * 1000000L};
    ::nanosleep(&pause, nullptr);
    if (sinceHangUp >= 0) sinceHangUp += kPollMs;
  }
}

// A shell with job control makes its own process group the terminal's foreground and
// gives it back when it exits; one that was killed cannot, so take it back here.
void TakeForeground(int fd) {
  if (fd < 0 || ::tcgetpgrp(fd) < 0 || ::tcgetpgrp(fd) == ::getpgrp()) return;
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  ::tcsetpgrp(fd, ::getpgrp());
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// For the child, between fork and exec: the shell gets the terminal as its standard
// files and nothing else, neither the door's own descriptors nor any that the BBS left
// open to the door (its line, a pseudo-terminal).
void CloseOtherDescriptorsOnExec() {
  if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
  for (int fd = 3; fd < limit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Starts `path` with the terminal as its input and waits for it. Empty on success.
std::string RunInForeground(const std::string& path, int inputFd, StopFlag& stop) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return CannotStart(path, errno);
  // As system() does: Ctrl-C and Ctrl-\ in the shell are the shell's, not the door's.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction savedInt {};
  struct sigaction savedQuit {};
  ::sigaction(SIGINT, &ignore, &savedInt);
  ::sigaction(SIGQUIT, &ignore, &savedQuit);
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};

  const pid_t child = ::fork();
  if (child == 0) {
    // exec resets caught signals, not ignored ones.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (inputFd > 0) ::dup2(inputFd, STDIN_FILENO);
    CloseOtherDescriptorsOnExec();
    ::execv(path.c_str(), argv);
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  const int forkError = errno;
  ::close(report[1]);
  std::string reason;
  if (child < 0) {
    reason = CannotStart(path, forkError);
  } else {
    int execError = 0;
    ssize_t got = 0;
    do {
      got = ::read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    WaitForShell(child, stop);
    if (got == static_cast<ssize_t>(sizeof execError)) reason = CannotStart(path, execError);
  }
  ::close(report[0]);
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGQUIT, &savedQuit, nullptr);
  return reason;
}

}  // namespace

std::string ChooseShellProgram(const std::string& program, const char* shellVariable) {
  if (IsExecutableFile(program)) return program;
  if (shellVariable != nullptr && *shellVariable != '\0') return shellVariable;
  return "/bin/sh";
}

std::string PosixShell::Run(const std::string& program, const std::string&) {
  NcursesTerminal* terminal = terminal_();
  if (terminal == nullptr) return "no terminal for a shell";
  const std::string path = ChooseShellProgram(program, std::getenv("SHELL"));
  terminal->Suspend();
  const std::string reason = RunInForeground(path, terminal->inputFd(), stop_);
  TakeForeground(terminal->outputFd());
  terminal->Resume();
  return reason;
}

}  // namespace ringstay
