// A serial line as the driver emulation uses it: bytes both ways without waiting, the
// carrier, DTR, the line format and the input purge. Backends: a terminal device, a
// plain byte stream, an RFC 2217 network port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/serial/line_io.h"

namespace ringstay {

enum class Parity { kNone, kOdd, kEven };

// The rate a line is timed by while it does not say its own: the usual rate of the
// modems the door was made for.
inline constexpr int kAssumedBitsPerSecond = 2400;

// How long `bytes` take on a line of `bitsPerSecond` (0: not known): a start bit, eight
// data bits and a stop bit each.
inline double SecondsOnTheWire(size_t bytes, int bitsPerSecond) {
  return static_cast<double>(bytes) * 10.0 /
         (bitsPerSecond > 0 ? bitsPerSecond : kAssumedBitsPerSecond);
}

struct LineParameters {
  int bitsPerSecond = 0;
  int dataBits = 8;  // 5 to 8
  Parity parity = Parity::kNone;
  int stopBits = 1;  // 1 or 2

  bool operator==(const LineParameters&) const = default;
};

// The FOSSIL line-parameter byte: bits 7-5 speed, 4-3 parity, 2 stop bits, 1-0 word
// length. A byte of 0 is what a connection rate with no byte of its own gives; it asks
// for nothing, so the line keeps what the BBS set rather than turning into 5 bits at 19200.
std::optional<LineParameters> DecodeLineParameters(uint8_t byte);

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // What to wait on for input, and for room to write where outputFd says nothing else.
  virtual int fd() const = 0;
  // What to wait on for room to write: a line whose two directions are two descriptors
  // (standard input and output) says which.
  virtual int outputFd() const { return fd(); }
  // Takes received bytes, at most `into.size()`, without waiting. Once `closed` is
  // reported nothing more arrives, and the descriptor may stay readable for ever.
  virtual LineRead Read(std::span<uint8_t> into) = 0;
  // Hands over as much of `data` as the line takes now and returns how much it took.
  // A line whose far end has gone takes everything and drops it. An empty `data`
  // still moves anything the line holds back (see Backlogged).
  virtual size_t Write(std::span<const uint8_t> data) = 0;
  // True while the line holds bytes of its own that wait for the descriptor to take
  // them; a wait for output should then end when the descriptor becomes writable.
  // Known without asking the system.
  virtual bool Backlogged() const { return false; }
  // Bytes the line has taken that have not yet left this machine; 0 when it is empty.
  // Asks the system: the driver asks only while it waits for output.
  virtual size_t QueuedBytes() = 0;
  // True when the descriptor turns writable only once everything queued has left (a
  // socket set up so); otherwise a wait for the queue is timed at the line's rate.
  virtual bool WritableOnceSent() const { return false; }
  // The line's rate as far as it is known, 0 when it is not.
  virtual int BitsPerSecond() const = 0;
  // As the line reports it now; the driver asks at most once a tick.
  virtual bool Carrier() = 0;
  // Lowering DTR first lets what has already left this machine cross the wire at the
  // line's rate, so that a hang-up never cuts the last text short.
  virtual void SetDtr(bool on) = 0;
  virtual void SetParameters(const LineParameters& parameters) = 0;
  // Throws away what has been received and not yet taken.
  virtual void PurgeInput() = 0;
  // Gives up on output that no longer moves: what the line holds is thrown away, and a
  // network line lets its connection go.
  virtual void AbandonOutput() = 0;
  // Why a network line's connection was lost, in the system's words where it gave
  // some; empty while it holds, and always for a line that has no connection.
  virtual std::string ConnectionLost() const { return {}; }
};

struct LineOpening {
  std::unique_ptr<SerialLine> line;
  std::string failure;  // "name: reason" when `line` is empty
};

}  // namespace ringstay
