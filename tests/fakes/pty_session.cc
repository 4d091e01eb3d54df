// forkpty() and the reading of the child's terminal output.
#include "fakes/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace ringstay {

namespace {
constexpr auto kPatience = std::chrono::seconds(60);  // only a hung child takes this long
}

// A single write to a terminal or pipe may take only part of the text, so the loop resumes at
// `done` until all of it is out. A write interrupted by a signal is retried. Other failures end
// the call silently, with the rest unsent.
void WriteText(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

// The pipe must exist before the fork so that both processes inherit it. If either call fails,
// `child_` stays at or below zero and `started()` is false.
PtySession::PtySession(const std::function<void(int report)>& body) {
  int report[2];
  if (::pipe(report) != 0) return;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  child_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (child_ == 0) {
    ::close(report[0]);
    // `_exit` follows so that the child never returns into the test runner or runs its exit
    // handlers.
    body(report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  // The parent has just closed its own write end; otherwise `Finish` would never see the end of
  // the report.
  report_ = report[0];
}

PtySession::~PtySession() {
  // A `status_` of -1 means the child has not been reaped yet. After `Finish` its process id may
  // belong to another process and must not be signalled.
  if (child_ > 0 && status_ == -1) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (report_ >= 0) ::close(report_);
}

bool PtySession::ReadSome(int timeoutMs) {
  pollfd ready{master_, POLLIN, 0};
  // True means the terminal is still open, not that bytes came: a timeout also returns true.
  if (::poll(&ready, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) return false;  // EIO: every holder of the terminal has closed it
  output_.append(buffer, static_cast<size_t>(got));
  return true;
}

std::optional<std::string> PtySession::ReadUntil(const std::string& marker) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    // Searching the accumulated output again finds a marker split across two reads. With output
    // "ab>c" and marker ">", the call returns "ab" and `consumed_` becomes 3.
    const size_t found = output_.find(marker, consumed_);
    if (found != std::string::npos) {
      std::string text = output_.substr(consumed_, found - consumed_);
      consumed_ = found + marker.size();
      return text;
    }
    if (std::chrono::steady_clock::now() > deadline || !ReadSome(200)) return std::nullopt;
  }
}

void PtySession::Type(const std::string& bytes) { WriteText(master_, bytes); }

void PtySession::SignalChild(int signal) {
  if (child_ > 0) ::kill(child_, signal);
}

std::string PtySession::Finish() {
  std::string report;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  bool terminalOpen = true;
  bool reportOpen = true;
  while ((terminalOpen || reportOpen) && std::chrono::steady_clock::now() < deadline) {
    // `poll` ignores a negative descriptor, so a stream that has ended no longer wakes the loop.
    pollfd ready[2] = {{terminalOpen ? master_ : -1, POLLIN, 0},
                       {reportOpen ? report_ : -1, POLLIN, 0}};
    if (::poll(ready, 2, 200) < 0 && errno != EINTR) break;
    if (ready[0].revents != 0) terminalOpen = ReadSome(0);
    if (ready[1].revents != 0) {
      char buffer[1024];
      const ssize_t got = ::read(report_, buffer, sizeof buffer);
      if (got > 0) {
        report.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        reportOpen = false;
      }
    }
  }
  if (child_ > 0 && status_ == -1) {
    // A stream still open here means the wait was given up, and `waitpid` could block forever on a
    // live child.
    if (terminalOpen || reportOpen) ::kill(child_, SIGKILL);
    ::waitpid(child_, &status_, 0);
  }
  return report;
}

}  // namespace ringstay
