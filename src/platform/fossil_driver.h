// The serial driver as the program sees it: one software-interrupt style call.
#pragma once

#include <cstdint>
#include <string>

namespace ringstay {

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
