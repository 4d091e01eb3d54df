// The serial driver as the program sees it: one software-interrupt style call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ringstay {

// The FOSSIL functions the driver provides: the high byte of a request word. The low
// byte is the function's argument (a character, the DTR state, the line-parameter
// byte), 0 where it takes none.
enum class FossilFunction : uint8_t {
  kSetLine = 0x00,       // set baud rate, from the line-parameter byte
  kRead = 0x02,          // receive character with wait
  kStatus = 0x03,        // request status
  kInitialise = 0x04,    // initialise driver
  kClose = 0x05,         // deinitialise driver
  kSetDtr = 0x06,        // lower (0) or raise (1) DTR
  kPurgeInput = 0x0A,    // purge input buffer
  kSend = 0x0B,          // transmit no wait
  kPeek = 0x0C,          // non-destructive read-ahead
  kPeekLocalKey = 0x0D,  // keyboard read without wait
  kReadLocalKey = 0x0E,  // keyboard read with wait
  kLocalWrite = 0x15,    // write character to screen through BIOS
};

// Results and status bits the driver gives, as a FOSSIL driver does.
inline constexpr uint16_t kFossilSignature = 0x1954;
inline constexpr uint16_t kFossilNothing = 0xFFFF;
inline constexpr uint16_t kStatusCarrier = 0x0080;
inline constexpr uint16_t kStatusInputWaiting = 0x0100;
inline constexpr uint16_t kStatusTransmitRoom = 0x2000;
inline constexpr uint16_t kStatusOutputEmpty = 0x4000;

// The answer to a status request: the driver's status word, of which the program reads
// three bits.
struct LineStatus {
  uint16_t word = 0;

  bool carrier() const { return (word & kStatusCarrier) != 0; }
  bool inputWaiting() const { return (word & kStatusInputWaiting) != 0; }
  // The driver's transmit buffer and the transmitter are both empty.
  bool outputEmpty() const { return (word & kStatusOutputEmpty) != 0; }
};

class FossilDriver {
 public:
  virtual ~FossilDriver() = default;

  // The services, one request each, for `port` (the PORT setting, handed over as it is).
  // kFossilSignature when a driver answers and the port is open.
  uint16_t Initialise(uint16_t port) { return Call(0x0400, port); }
  void Close(uint16_t port) { Call(0x0500, port); }
  // The line's rate and format, from the line-parameter byte.
  void SetLine(uint16_t port, uint8_t lineParameters) { Call(lineParameters, port); }
  void SetDtr(uint16_t port, bool raised) { Call(raised ? 0x0601 : 0x0600, port); }
  // Throws away what has been received and not yet read.
  void PurgeInput(uint16_t port) { Call(0x0A00, port); }
  // False when the transmit buffer is full: `ch` was refused.
  bool Send(uint16_t port, uint8_t ch) {
    return Call(static_cast<uint16_t>(0x0B00 + ch), port) != 0;
  }
  LineStatus Status(uint16_t port) { return LineStatus{Call(0x0300, port)}; }
  // The next received byte, left to be read; none when nothing is waiting.
  std::optional<uint8_t> Peek(uint16_t port) {
    const uint16_t next = Call(0x0C00, port);
    if (next == kFossilNothing) return std::nullopt;
    return static_cast<uint8_t>(next & 0xFF);
  }
  // Takes the next received byte; asked only once a peek has found one.
  uint8_t Read(uint16_t port) { return static_cast<uint8_t>(Call(0x0200, port) & 0xFF); }
  // The local keyboard and screen, which work whether or not the port is open.
  bool PeekLocalKey(uint16_t port) { return Call(0x0D00, port) != kFossilNothing; }
  // The key: its character code in the low byte, its scan code in the high one.
  uint16_t ReadLocalKey(uint16_t port) { return Call(0x0E00, port); }
  void LocalWrite(uint16_t port, uint8_t ch) { Call(static_cast<uint16_t>(0x1500 + ch), port); }

  // High byte of `request` is the function, low byte its argument; the result is the
  // driver's AX. Functions 00h, 02h-06h, 0Ah-0Eh and 15h are provided.
  virtual uint16_t Call(uint16_t request, uint16_t port) = 0;
  // Why the last initialise (04h) failed, for the operator; empty when it did not.
  virtual std::string OpenFailureReason() const { return {}; }
  // Why the open port's connection (a port served over the network) was lost; empty
  // while it holds, and for a port that has none. Once lost, it stays lost until closed.
  virtual std::string ConnectionLost() const { return {}; }
};

}  // namespace ringstay
