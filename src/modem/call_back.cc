// Placeholder until this subsystem is built.
#include "modem/call_back.h"

namespace ringstay {

void RunCallBack(Program&) {}
void ReleaseLine(Program&) {}
void DialCaller(Program&) {}

}  // namespace ringstay
