// The serial driver as the program sees it: the services of a FOSSIL driver, one method
// each. Each is one request of the driver, made for a port; the function numbers,
// answer words and status bits stay those of FOSSIL, so that the record of a run can
// show them beside the names.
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

  // Each method is one request, for `port` (the PORT setting as it is; FOSSIL numbers
  // ports from 0), of the function named beside it.

  // 04h: kFossilSignature when a driver answers and the port is open (OpenFailureReason
  // says why not). Asked again on an open port, it answers the same.
  virtual uint16_t Initialise(uint16_t port) = 0;
  // 05h: lets the port go, leaving DTR as it is.
  virtual void Close(uint16_t port) = 0;
  // 00h: the line's rate and format, from the line-parameter byte; 0 keeps them.
  virtual void SetLine(uint16_t port, uint8_t lineParameters) = 0;
  // 06h: lowers DTR (argument 0) or raises it (1).
  virtual void SetDtr(uint16_t port, bool raised) = 0;
  // 0Ah: throws away what has been received and not yet read.
  virtual void PurgeInput(uint16_t port) = 0;
  // 0Bh: offers `ch` for sending; false when the transmit buffer is full and refused it.
  virtual bool Send(uint16_t port, uint8_t ch) = 0;
  // 03h.
  virtual LineStatus Status(uint16_t port) = 0;
  // 0Ch: the next received byte, left to be read; none (FFFFh) when nothing is waiting.
  virtual std::optional<uint8_t> Peek(uint16_t port) = 0;
  // 02h: takes the next received byte; asked only once a peek has found one.
  virtual uint8_t Read(uint16_t port) = 0;
  // The local keyboard and screen work whether or not the port is open.
  // 0Dh: whether a key is waiting (FFFFh when none).
  virtual bool PeekLocalKey(uint16_t port) = 0;
  // 0Eh: takes the key: its character code in the low byte, its scan code in the high.
  virtual uint16_t ReadLocalKey(uint16_t port) = 0;
  // 15h: writes `ch` at the cursor as the BIOS teletype output does.
  virtual void LocalWrite(uint16_t port, uint8_t ch) = 0;

  // Why the last initialise failed, for the operator; empty when it did not.
  virtual std::string OpenFailureReason() const { return {}; }
  // Why the open port's connection (a port served over the network) was lost; empty
  // while it holds, and for a port that has none. Once lost, it stays lost until closed.
  virtual std::string ConnectionLost() const { return {}; }
};

}  // namespace ringstay
