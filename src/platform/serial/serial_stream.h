// A line that is not a terminal (/dev/null, a pipe): a plain byte stream with no modem
// lines, so carrier is never present and DTR, speed and purge requests do nothing.
#pragma once

#include "platform/serial/serial_line.h"

namespace ringstay {

class StreamLine : public SerialLine {
 public:
  // Owns `fd`, which is open and non-blocking, and closes it.
  explicit StreamLine(int fd) : fd_(fd) {}
  ~StreamLine() override;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  int fd() const override { return fd_; }
  LineRead Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> data) override;
  size_t QueuedBytes() override { return 0; }
  int BitsPerSecond() const override { return 0; }
  bool Carrier() override { return false; }
  void SetDtr(bool) override {}
  void SetParameters(const LineParameters&) override {}
  void PurgeInput() override {}
  void AbandonOutput() override { outputGone_ = true; }

 protected:
  int fd_;

 private:
  bool outputGone_ = false;
};

}  // namespace ringstay
