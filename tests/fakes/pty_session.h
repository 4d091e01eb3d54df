// A child process on a pseudo-terminal of its own, 80 x 25, for tests of the real
// terminal code: the test reads what the child drew and types keys at it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace ringstay {

class PtySession {
 public:
  // Forks; the child runs `body` with the pseudo-terminal as its controlling terminal,
  // standard input and output, and `report` open for its findings, then exits.
  explicit PtySession(const std::function<void(int report)>& body);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return child_ > 0; }
  // What the child wrote to the terminal since the last call, up to `marker` (which is
  // consumed). Empty when the child ended, or a minute passed, before the marker came.
  std::optional<std::string> ReadUntil(const std::string& marker);
  void Type(const std::string& bytes);
  void SignalChild(int signal);
  // Waits for the child to end; returns its report. Its terminal output is drained
  // meanwhile and stays in `output()`.
  std::string Finish();
  int exitStatus() const { return status_; }
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(int timeoutMs);
  pid_t child_ = -1;
  int master_ = -1;
  int report_ = -1;
  std::string output_;
  size_t consumed_ = 0;
  int status_ = -1;
};

// For the child: writes `text` to `fd` whole.
void WriteText(int fd, const std::string& text);

}  // namespace ringstay
