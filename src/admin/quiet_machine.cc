// The idle serial driver of the quiet machine.
#include "admin/quiet_machine.h"

namespace ringstay {

uint16_t QuietFossil::Call(uint16_t request, uint16_t) {
  switch (request >> 8) {
    case 0x03:
      return kStatusOutputEmpty | kStatusTransmitRoom;
    case 0x04:
      return kFossilSignature;
    case 0x0B:
      return 1;  // the character was taken
    case 0x0C:
    case 0x0D:
      return kFossilNothing;
    default:
      return 0;
  }
}

}  // namespace ringstay
