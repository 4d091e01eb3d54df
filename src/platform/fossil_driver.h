// The serial driver as the program sees it: one software-interrupt style call.
#pragma once

#include <cstdint>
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

class FossilDriver {
 public:
  virtual ~FossilDriver() = default;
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
