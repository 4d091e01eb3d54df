// The caller on a telnet connection that the host hands the door as a descriptor (comm
// type 2 of DOOR32.SYS). The host owns the connection: it is never shut down, and the
// descriptor's file flags are put back as found. Telnet through libtelnet: options the
// caller asks for are answered (this end echoes and suppresses go-ahead, and takes
// binary both ways) or refused, 0xFF is doubled, and CR NUL and CR LF read as CR.
#pragma once

#include <string>

#include "platform/serial/serial_line.h"
#include "platform/serial/telnet_buffers.h"

struct telnet_t;
union telnet_event_t;

namespace ringstay {

class TelnetSocketLine : public SerialLine {
 public:
  // `fd` must be a connected stream socket; `name` names it in a failure.
  static LineOpening Adopt(int fd, const std::string& name);
  ~TelnetSocketLine() override;
  TelnetSocketLine(const TelnetSocketLine&) = delete;
  TelnetSocketLine& operator=(const TelnetSocketLine&) = delete;

  int fd() const override { return fd_; }
  // The data in what arrived; `closed` once the caller has gone (end of file, a reset).
  LineRead Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> data) override;
  bool Backlogged() const override { return connected_ && !backlog_.empty(); }
  size_t QueuedBytes() override;
  int BitsPerSecond() const override { return 0; }
  bool Carrier() override { return connected_; }
  // The host's line: never hung up, no line format.
  void SetDtr(bool) override {}
  void SetParameters(const LineParameters&) override {}
  void PurgeInput() override;
  void AbandonOutput() override { Lose(); }

 private:
  TelnetSocketLine(int fd, int flags);
  static void OnTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void TakeData(const char* data, size_t size);
  size_t Receive(size_t atMost);  // one recv, decoded into received_
  void Flush();
  void Lose();

  int fd_;
  int flags_;  // the file flags as found
  telnet_t* telnet_ = nullptr;
  SendBacklog backlog_;
  DecodedInput received_;
  bool afterCr_ = false;  // the last data byte was a CR, whose NUL or LF is dropped
  bool connected_ = true;
};

}  // namespace ringstay
