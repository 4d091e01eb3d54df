// A serial port served over the network by an RFC 2217 server (ser2net, a terminal
// server, the test modem simulator), with the Telnet framing done by libtelnet.
#pragma once

#include <string>

#include "platform/serial/serial_line.h"
#include "platform/serial/telnet_buffers.h"

struct telnet_t;
union telnet_event_t;

namespace ringstay {

struct Rfc2217Timing {
  int connectMs = 3000;
  // How long to wait for the server's first modem state, so that a caller already on
  // line reads as carrier present from the first status request.
  int firstModemStateMs = 1000;
};

class Rfc2217Line : public SerialLine {
 public:
  // `name` is "rfc2217://HOST:PORT" ("[v6 address]" for HOST works too).
  static LineOpening Connect(const std::string& name, Rfc2217Timing timing = {});
  // Closes the connection without touching DTR, so the caller stays on line.
  ~Rfc2217Line() override;
  Rfc2217Line(const Rfc2217Line&) = delete;
  Rfc2217Line& operator=(const Rfc2217Line&) = delete;

  int fd() const override { return fd_; }
  LineRead Read(std::span<uint8_t> into) override;
  size_t Write(std::span<const uint8_t> data) override;
  // Framed bytes the socket has not taken yet.
  bool Backlogged() const override { return connected_ && !backlog_.empty(); }
  // Those bytes and the ones the socket has taken and not yet sent. Bytes sent but not
  // yet acknowledged by the server do not count: waiting for acknowledgements would
  // only add round trips to every text.
  size_t QueuedBytes() override;
  // The socket reports itself writable only once it has sent everything.
  bool WritableOnceSent() const override { return true; }
  // As the server last reported it or the program last set it; 0 before either.
  int BitsPerSecond() const override { return bitsPerSecond_; }
  // Bit 0x80 of the last NOTIFY-MODEMSTATE; absent before the first one and once the
  // connection has closed.
  bool Carrier() override { return connected_ && carrier_; }
  void SetDtr(bool on) override;
  void SetParameters(const LineParameters& parameters) override;
  void PurgeInput() override;
  void AbandonOutput() override { Lose("the port server took no output for too long"); }
  std::string ConnectionLost() const override { return lost_; }

 private:
  explicit Rfc2217Line(int fd);
  static void OnTelnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
  void OnComPort(const char* body, size_t size);  // a server's COM-PORT-OPTION message
  void Negotiate();
  void AwaitFirstModemState(int milliseconds);
  void SendComPort(uint8_t command, std::initializer_list<uint8_t> value);
  size_t Receive(size_t atMost);  // one recv, decoded into received_
  void Flush();
  // The connection is given up, for `why`; what arrives afterwards is not the caller's.
  void Lose(const std::string& why);
  size_t Unsent() const;  // what the socket holds that it has not sent yet
  // Waits until what has been sent has crossed the server's serial line, at the line's
  // rate, so that a DTR drop cannot cut it off.
  void AwaitWire();

  int fd_;
  telnet_t* telnet_ = nullptr;
  SendBacklog backlog_;
  DecodedInput received_;
  bool connected_ = true;
  std::string lost_;  // why the connection was lost, once it was
  bool carrier_ = false;
  bool modemStateSeen_ = false;
  int bitsPerSecond_ = 0;
  double wireIdleAt_ = 0;  // MonotonicSeconds() when the data sent so far is all across
};

}  // namespace ringstay
