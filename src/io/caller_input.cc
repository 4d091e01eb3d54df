// Placeholder until this subsystem is built.
#include "io/caller_input.h"

namespace ringstay {

std::string ReadLine(Program&) { return "\r"; }
void WaitForAnyKey(Program&) {}
void CheckCarrier(Program&) {}

}  // namespace ringstay
