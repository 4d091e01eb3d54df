// The sysop's command on Linux, run under a supervisor (command_supervisor_posix) that
// ends whatever the command started once it ends, is stopped, or the door has gone. The
// command inherits none of the door's descriptors (the serial line, the terminal) but its
// output pipe.
#include "platform/process/command_runner_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/process/command_supervisor_posix.h"

extern char** environ;

namespace ringstay {

namespace {

constexpr int kTickMs = 55;
// Read per wait, so that a command that floods its output still lets the caller of
// Wait keep its time limit.
constexpr size_t kOutputPerWait = 65536;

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

// A pipe that already holds all of `text` and has its write end closed, so that the
// command reads it and then the end; the read end, or -1 with `why` set.
int PipeHolding(const std::string& text, std::string& why) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    why = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  // Written whole before the command starts: the pipe is made large enough, so that no
  // write waits for a reader.
  const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
  if (capacity >= 0 && text.size() > static_cast<size_t>(capacity) &&
      ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(text.size())) < 0) {
    why = "standard input of " + std::to_string(text.size()) + " bytes: " + std::strerror(errno);
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(ends[1], text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      why = std::string("standard input: ") + std::strerror(errno);
      ::close(ends[0]);
      ::close(ends[1]);
      return -1;
    }
    written += static_cast<size_t>(put);
  }
  ::close(ends[1]);
  return ends[0];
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

  int output[2] = {-1, -1};
  int report[2] = {-1, -1};
  int control[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int fd : {output[0], output[1], report[0], report[1], control[0], control[1]}) {
      if (fd >= 0) ::close(fd);
    }
  };
  if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) {
    const std::string why = std::strerror(errno);
    closeAll();
    return "pipe: " + why;
  }
  std::string inputFailure;
  const int input = command.input.empty() ? ::open("/dev/null", O_RDONLY | O_CLOEXEC)
                                          : PipeHolding(command.input, inputFailure);
  if (!inputFailure.empty()) {
    closeAll();
    return inputFailure;
  }
  const SupervisedCommand supervised{
      program.c_str(), argv.data(),
      envp.data(),     command.folder.empty() ? nullptr : command.folder.c_str(),
      input,           output[1],
      report[1],       control[1]};

  const pid_t supervisor = ::fork();
  if (supervisor == 0) SuperviseCommand(supervised);
  const int forkError = errno;
  if (input >= 0) ::close(input);
  for (int* end : {&output[1], &report[1], &control[1]}) {
    ::close(*end);
    *end = -1;
  }
  if (supervisor < 0) {
    closeAll();
    return std::string("fork: ") + std::strerror(forkError);
  }

  // The report pipe ends when the command has been executed; a message says it was not.
  int message[2] = {0, 0};
  ssize_t got = 0;
  do {
    got = ::read(report[0], message, sizeof message);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof message)) {
    closeAll();  // the supervisor sees its socket close, and ends
    int status = 0;
    while (::waitpid(supervisor, &status, 0) < 0 && errno == EINTR) {
    }
    switch (message[0]) {
      case kStartStageFolder:
        return "cannot change to the folder " + command.folder + ": " + std::strerror(message[1]);
      case kStartStageFork:
        return std::string("fork: ") + std::strerror(message[1]);
      default:
        return "cannot start " + program + ": " + std::strerror(message[1]);
    }
  }
  ::close(report[0]);
  child_ = supervisor;
  output_ = output[0];
  control_ = control[0];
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

CommandEnd PosixCommandRunner::CollectSupervisor() {
  int supervisorStatus = 0;
  while (::waitpid(child_, &supervisorStatus, 0) < 0 && errno == EINTR) {
  }
  child_ = -1;
  int status = 0;
  const ssize_t got = ::recv(control_, &status, sizeof status, MSG_DONTWAIT);
  ::close(control_);
  control_ = -1;
  // A supervisor that did not say how the command ended was killed itself.
  if (got != static_cast<ssize_t>(sizeof status)) status = supervisorStatus;
  CommandEnd end;
  end.exited = WIFEXITED(status);
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return end;
}

bool PosixCommandRunner::Wait(std::string& output, CommandEnd& end) {
  if (child_ <= 0) return true;
  // The supervisor writes the command's end to its socket once nothing the command
  // started is left, and exits.
  pollfd watch[2] = {{output_, POLLIN, 0}, {control_, POLLIN, 0}};
  const int ready = ::poll(watch, std::size(watch), kTickMs);
  if (ready > 0 && watch[0].revents != 0) ReadOutput(output);
  if (ready <= 0 || watch[1].revents == 0) return false;
  // What it wrote last; whatever the pipe holds beyond a wait's share is left unread.
  ReadOutput(output);
  CloseOutput();
  end = CollectSupervisor();
  return true;
}

void PosixCommandRunner::Stop() {
  if (child_ <= 0) return;
  // The supervisor takes the close of the door's end as the stop.
  ::shutdown(control_, SHUT_WR);
  CloseOutput();
  CollectSupervisor();
}

}  // namespace ringstay
