// Placeholder until this subsystem is built.
#include "support/delay.h"

namespace ringstay {

void DelayTicks(Machine&, uint16_t) {}
void DelaySeconds(Machine&, uint16_t) {}

}  // namespace ringstay
