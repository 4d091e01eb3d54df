// The serial port through the FOSSIL driver: the one place that knows its requests.
// Every request carries the PORT setting; a stop asked for by the BBS lets the two
// waits below give way, so that a line that no longer moves cannot keep the door from
// ending (the next polling point then ends the run).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "config/settings.h"
#include "platform/machine.h"

namespace ringstay {

class Port {
 public:
  // `settings` is read at every request: the port number is known only once the
  // configuration has been read, and the local screen is written through the driver
  // before that.
  Port(Machine& machine, const Settings& settings) : machine_(machine), settings_(settings) {}
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  // Initialises the driver; false when it does not answer (OpenFailureReason says why).
  bool Open();
  std::string OpenFailureReason() const { return machine_.fossil.OpenFailureReason(); }
  // Why the connection to a port server was lost; empty while it holds, or on a line
  // without one. A lost connection reads as no carrier.
  std::string ConnectionLost() const { return machine_.fossil.ConnectionLost(); }
  void Close();
  bool isOpen() const { return open_; }

  void SetLineParameters(uint8_t lineParameters);
  // The rate SetLineParameters gave the line; 0 before, or for a byte that sets none.
  int lineBitsPerSecond() const { return lineBitsPerSecond_; }
  // DTR low for a second (a stop does not cut it short), then up for a second; nothing
  // on the host's own connection (DEVICE STDIO or DOOR32), which is never hung up.
  void HangUp();
  // Also throws away what a look-ahead took and left to be read.
  void PurgeInput();
  // Every character, offered again until the driver takes it.
  void SendToModem(const std::string& text);
  void WaitOutputSent();
  bool CarrierPresent();
  // What a look-ahead took and left comes first, in order, before the driver's input.
  bool PeekChar();
  uint8_t ReceiveChar();
  bool TransmitChar(uint8_t ch);  // false when the driver refused it
  // The oldest key waiting at the local keyboard; the others stay queued for the next
  // polls, so that a burst typed between two polls arrives whole and in order.
  std::optional<uint8_t> PollLocalKey();
  void LocalWriteChar(uint8_t ch);

  // Whether the line's bytes reach a person through a modem that is on line: the
  // caller who started the door, until the call-back lets the line go, and a remote
  // caller who answered the call-back. Set by the call-back.
  bool callerOnLine() const { return callerOnLine_; }
  void SetCallerOnLine(bool onLine) { callerOnLine_ = onLine; }

  // A port served over the network (DEVICE rfc2217://): its carrier report is the port
  // server's and may come after the bytes that arrived with the hang-up.
  bool servedOverNetwork() const;
  // A look-ahead: pauses `seconds`, then takes from the line the bytes of `expected` for
  // as long as they have arrived and match. True when all of them had: they are gone.
  // Otherwise what matched is left to be read first, as it came. A look-ahead never
  // starts while bytes of an earlier one wait to be read.
  bool InputFollows(const std::string& expected, double seconds);

 private:
  bool Offer(uint8_t ch);
  FossilDriver& driver() const { return machine_.fossil; }
  // Every request carries it.
  uint16_t portNumber() const { return static_cast<uint16_t>(settings_.PORT); }

  Machine& machine_;
  const Settings& settings_;
  bool open_ = false;
  bool callerOnLine_ = true;
  int plusesInARow_ = 0;  // '+' characters just sent, for the escape guard

  int lineBitsPerSecond_ = 0;
  std::deque<uint8_t> lookedAt_;  // taken by a look-ahead, not yet read
};

}  // namespace ringstay
