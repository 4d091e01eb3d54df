// The caller on the door's standard input and output, as hosts run their native doors
// (a pseudo-terminal, or a pair of pipes). The host owns the connection: there is no
// carrier to drop and no DTR, and the line is handed back as it was found.
#pragma once

#include <termios.h>

#include "platform/serial/serial_line.h"

namespace ringstay {

class StdioLine : public SerialLine {
 public:
  // Takes over `input` and `output` (standard input and output unless a test gives
  // others): non-blocking, and raw where input is a terminal. Ignores SIGPIPE for the
  // process, so that a caller gone from a pipe is an EPIPE. Closes neither.
  static LineOpening Open(int input = 0, int output = 1);
  // The terminal's modes and both descriptors' file flags as they were found: the host
  // shares them.
  ~StdioLine() override;
  StdioLine(const StdioLine&) = delete;
  StdioLine& operator=(const StdioLine&) = delete;

  int fd() const override { return input_; }
  int outputFd() const override { return output_; }
  // End of file, EIO (the terminal hung up) or an error: the caller has gone.
  LineRead Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> data) override;
  size_t QueuedBytes() override;
  int BitsPerSecond() const override { return 0; }
  // Present until the caller is seen to have gone, either way.
  bool Carrier() override { return !gone_; }
  // The host's line: never hung up, its rate never set.
  void SetDtr(bool) override {}
  void SetParameters(const LineParameters&) override {}
  void PurgeInput() override;
  void AbandonOutput() override { gone_ = true; }

 private:
  StdioLine(int input, int output) : input_(input), output_(output) {}

  int input_;
  int output_;
  int inputFlags_ = -1;  // as found, -1 before
  int outputFlags_ = -1;
  bool terminal_ = false;  // standard input is a terminal, its modes in `modes_`
  termios modes_{};
  bool gone_ = false;
};

}  // namespace ringstay
