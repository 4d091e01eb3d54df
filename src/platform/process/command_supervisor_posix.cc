// The command's supervisor. A parent-death signal would reach only a direct child, and a
// door killed outright runs no code at all; so the door's end is seen here as the close
// of its end of a socket pair, which the kernel does for any death. As the subreaper of
// the command's tree, the supervisor inherits every process whose parent dies, including
// one that left the command's process group or session, and can find it to end it.
#include "platform/process/command_supervisor_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace ringstay {
namespace {

// The stop signals of the door, and a write to a door that has gone: the supervisor
// answers only to its socket, so that a stop the BBS sends the door's process group
// leaves the command to finish, as the door waits for it to.
constexpr int kIgnored[] = {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE};

// How long the supervisor waits at a time for a process it killed to be gone.
constexpr int kReapWaitMs = 10;
constexpr int kLookWithoutSignalsMs = 55;

[[noreturn]] void ReportAndExit(int report, int stage, int error) {
  const int message[2] = {stage, error};
  (void)!::write(report, message, sizeof message);
  ::_exit(127);
}

// Marks every descriptor from 3 up as close-on-exec (the command inherits none of the
// door's); a kernel without close_range gets it one descriptor at a time.
void CloseOnExecFrom3() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  const long highest = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
  for (int fd = 3; fd < highest; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Closes the descriptors [from, to); `to` may lie past the last one open.
void CloseRange(unsigned from, unsigned to) {
  if (to <= from) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, from, to - 1, 0u) == 0) return;
#endif
  const auto highest = static_cast<unsigned>(std::min(::sysconf(_SC_OPEN_MAX), 65536L));
  for (unsigned fd = from; fd < std::min(to, highest); ++fd) ::close(static_cast<int>(fd));
}

// Closes every descriptor the supervisor inherited from the door (the line, the
// terminal, open files) but those in `keep` (-1 for none): held here, a network line
// would stay connected after the door had let it go.
void CloseAllBut(std::array<int, 4> keep) {
  std::sort(keep.begin(), keep.end());
  unsigned from = 3;
  for (int kept : keep) {
    if (kept < static_cast<int>(from)) continue;
    CloseRange(from, static_cast<unsigned>(kept));
    from = static_cast<unsigned>(kept) + 1;
  }
  CloseRange(from, ~0u);
}

// The parent of process `pid`, from /proc; -1 when it cannot be read.
pid_t ParentOf(const char* pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%.20s/stat", pid);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char stat[512];
  const ssize_t got = ::read(fd, stat, sizeof stat - 1);
  ::close(fd);
  if (got <= 0) return -1;
  stat[got] = '\0';
  // "pid (name) state ppid ...": the name may hold blanks and parentheses.
  const char* close = std::strrchr(stat, ')');
  char state = 0;
  int parent = -1;
  if (close == nullptr || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// Sends SIGKILL to every child of this process. A child cannot vanish before it is
// reaped here, so its number cannot be another process's by the time it is signalled.
void KillChildren() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    if (ParentOf(entry->d_name) == self)
      ::kill(static_cast<pid_t>(std::atol(entry->d_name)), SIGKILL);
  }
  ::closedir(proc);
}

void DrainSignals(int signals) {
  signalfd_siginfo info;
  while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
}

// Reaps the children that have ended, all but the command, which is left for its group
// to be ended first (while it is unreaped, its number cannot name another group). True
// once the command has ended.
bool ReapAllButCommand(pid_t command) {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid == 0) return false;
    if (info.si_pid == command) return true;
    ::waitpid(info.si_pid, nullptr, 0);
  }
}

// Ends the command's process group and then, round by round, every child this process
// has: each one killed hands its own children to this process, until none is left.
int EndEverything(pid_t command, int signals) {
  ::kill(-command, SIGKILL);
  ::kill(command, SIGKILL);  // in case it left its group
  int status = 0;
  while (::waitpid(command, &status, 0) < 0 && errno == EINTR) {
  }
  pollfd watch{signals, POLLIN, 0};
  for (;;) {
    KillChildren();
    pid_t ended;
    while ((ended = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (ended < 0 && errno == ECHILD) return status;
    if (ended == 0) {
      ::poll(&watch, 1, kReapWaitMs);  // a child not yet gone: wait for its SIGCHLD
      DrainSignals(signals);
    }
  }
}

[[noreturn]] void ExecCommand(const SupervisedCommand& command) {
  ::setpgid(0, 0);
  for (int sig : kIgnored) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (command.folder != nullptr && ::chdir(command.folder) != 0) {
    ReportAndExit(command.report, kStartStageFolder, errno);
  }
  if (command.input >= 0) ::dup2(command.input, STDIN_FILENO);
  ::dup2(command.output, STDOUT_FILENO);
  ::dup2(command.output, STDERR_FILENO);
  CloseOnExecFrom3();
  ::execve(command.program, command.arguments, command.environment);
  ReportAndExit(command.report, kStartStageExec, errno);
}

}  // namespace

void SuperviseCommand(const SupervisedCommand& command) {
  CloseAllBut({command.input, command.output, command.report, command.control});
  // Out of the door's process group: what ends that group ends the door, which the
  // socket then tells.
  ::setpgid(0, 0);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  for (int sig : kIgnored) ::signal(sig, SIG_IGN);
  sigset_t children;
  sigemptyset(&children);
  sigaddset(&children, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &children, nullptr);
  const int signals = ::signalfd(-1, &children, SFD_NONBLOCK | SFD_CLOEXEC);

  const pid_t child = ::fork();
  if (child == 0) ExecCommand(command);
  if (child < 0) ReportAndExit(command.report, kStartStageFork, errno);
  ::setpgid(child, child);  // on both sides, so that the group exists before any kill
  ::close(command.report);  // the door reads this pipe to its end, which the exec makes
  ::close(command.output);
  if (command.input >= 0) ::close(command.input);

  // Without a signal descriptor the command's end is looked for a tick at a time.
  const int timeoutMs = signals >= 0 ? -1 : kLookWithoutSignalsMs;
  pollfd watch[2] = {{command.control, POLLIN, 0}, {signals, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(watch, std::size(watch), timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (watch[0].revents != 0) break;  // the door asks for a stop, or has gone
    if (ready == 0 || watch[1].revents != 0) {
      DrainSignals(signals);
      if (ReapAllButCommand(child)) break;
    }
  }
  const int status = EndEverything(child, signals);
  (void)!::send(command.control, &status, sizeof status, MSG_NOSIGNAL);
  ::_exit(0);
}

}  // namespace ringstay
