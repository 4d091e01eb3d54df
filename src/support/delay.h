// Fixed pauses in timer ticks; 18 ticks stand for a second.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace ringstay {

void DelayTicks(Machine& m, uint16_t ticks);
void DelaySeconds(Machine& m, uint16_t seconds);

}  // namespace ringstay
