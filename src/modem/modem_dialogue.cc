// Placeholder until this subsystem is built.
#include "modem/modem_dialogue.h"

namespace ringstay {

void ResetAndInitModem(Program&) {}
void WaitForConnection(Program&) {}

}  // namespace ringstay
