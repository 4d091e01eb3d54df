// Modem reset and initialisation, and the wait for a dial's outcome.
#pragma once

#include <string>

#include "app/program.h"

namespace ringstay {

void ResetAndInitModem(Program& p);
void WaitForConnection(Program& p);

}  // namespace ringstay
