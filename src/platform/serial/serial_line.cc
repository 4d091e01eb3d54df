// Decoding of the FOSSIL line-parameter byte.
#include "platform/serial/serial_line.h"

namespace ringstay {

std::optional<LineParameters> DecodeLineParameters(uint8_t byte) {
  if (byte == 0) return std::nullopt;
  static constexpr int kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
  LineParameters parameters;
  parameters.bitsPerSecond = kSpeeds[byte >> 5];
  switch ((byte >> 3) & 0x03) {
    case 1:
      parameters.parity = Parity::kOdd;
      break;
    case 3:
      parameters.parity = Parity::kEven;
      break;
    default:
      parameters.parity = Parity::kNone;
  }
  parameters.stopBits = (byte & 0x04) != 0 ? 2 : 1;
  parameters.dataBits = 5 + (byte & 0x03);
  return parameters;
}

}  // namespace ringstay
