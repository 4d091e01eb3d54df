// The sysop's command on Linux. It runs in a process group of its own, so that a
// command that is stopped takes what it started with it; it inherits none of the
// door's descriptors (the serial line, the terminal) but its output pipe.
#include "platform/command_runner_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace ringstay {

namespace {

constexpr int kTickMs = 55;
// Read per wait, so that a command that floods its output still lets the caller of
// Wait keep its time limit.
constexpr size_t kOutputPerWait = 65536;
constexpr int kStageChdir = 1;
constexpr int kStageExec = 2;

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
      return nameOf(e) == nameOf(text);
    });
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, before exec: no descriptor but 0-2 survives the exec.
void CloseOnExecFrom3(int highest) {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
  for (int fd = 3; fd <= highest; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void ReportAndExit(int report, int stage, int error) {
  const int message[2] = {stage, error};
  (void)!::write(report, message, sizeof message);
  ::_exit(127);
}

}  // namespace

std::string FindProgram(const std::string& word, const std::string& path) {
  if (word.find('/') != std::string::npos) return word;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry is the current folder, as the shell reads PATH.
    const std::string folder = end == start ? "." : path.substr(start, end - start);
    const std::string candidate = folder + "/" + word;
    if (!word.empty() && IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

PosixCommandRunner::~PosixCommandRunner() {
  if (child_ > 0) Stop();
  CloseOutput();
}

std::string PosixCommandRunner::Start(const CommandSpec& command) {
  if (child_ > 0) return "a command is still running";
  if (command.arguments.empty()) return "no program named";
  const char* pathVariable = std::getenv("PATH");
  const std::string program =
      FindProgram(command.arguments[0], pathVariable != nullptr ? pathVariable : "/usr/bin:/bin");
  if (program.empty()) return command.arguments[0] + ": not found on PATH";

  std::vector<std::string> arguments = command.arguments;
  std::vector<std::string> environment = MergedEnvironment(command.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const long openMax = std::min(::sysconf(_SC_OPEN_MAX), 65536L);

  int output[2];
  int report[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(output[0]);
    ::close(output[1]);
    return std::string("pipe: ") + std::strerror(error);
  }
  const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!command.folder.empty() && ::chdir(command.folder.c_str()) != 0) {
      ReportAndExit(report[1], kStageChdir, errno);
    }
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    CloseOnExecFrom3(static_cast<int>(openMax));
    ::execve(program.c_str(), argv.data(), envp.data());
    ReportAndExit(report[1], kStageExec, errno);
  }
  const int forkError = errno;
  if (input >= 0) ::close(input);
  ::close(output[1]);
  ::close(report[1]);
  if (child < 0) {
    ::close(output[0]);
    ::close(report[0]);
    return std::string("fork: ") + std::strerror(forkError);
  }
  // The group is set on both sides, so that a Stop right after Start reaches it.
  ::setpgid(child, child);

  int message[2] = {0, 0};
  ssize_t got = 0;
  do {
    got = ::read(report[0], message, sizeof message);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof message)) {
    ::close(output[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (message[0] == kStageChdir) {
      return "cannot change to the folder " + command.folder + ": " + std::strerror(message[1]);
    }
    return "cannot start " + program + ": " + std::strerror(message[1]);
  }
  child_ = child;
  output_ = output[0];
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
  return {};
}

void PosixCommandRunner::ReadOutput(std::string& output) {
  char block[4096];
  size_t taken = 0;
  while (output_ >= 0 && taken < kOutputPerWait) {
    const ssize_t got = ::read(output_, block, sizeof block);
    if (got > 0) {
      output.append(block, static_cast<size_t>(got));
      taken += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      return;
    } else {
      CloseOutput();  // the end of the output, or a read that cannot go on
    }
  }
}

void PosixCommandRunner::CloseOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

bool PosixCommandRunner::Wait(std::string& output, CommandEnd& end) {
  if (child_ <= 0) return true;
  pollfd watch{output_, POLLIN, 0};
  // With the output closed there is nothing to watch but the time.
  const int ready = ::poll(output_ >= 0 ? &watch : nullptr, output_ >= 0 ? 1 : 0, kTickMs);
  if (ready > 0) ReadOutput(output);

  int status = 0;
  const pid_t ended = ::waitpid(child_, &status, WNOHANG);
  if (ended != child_) return false;
  // What it wrote last; a process it left behind may hold the pipe, so no more is
  // waited for.
  ReadOutput(output);
  CloseOutput();
  child_ = -1;
  end.exited = WIFEXITED(status);
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return true;
}

void PosixCommandRunner::Stop() {
  if (child_ <= 0) return;
  ::kill(-child_, SIGKILL);
  ::kill(child_, SIGKILL);
  int status = 0;
  while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
  }
  CloseOutput();
  child_ = -1;
}

}  // namespace ringstay
