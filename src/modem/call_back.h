// Announcing the call-back, dropping the line and dialling the caller.
#pragma once

#include "app/program.h"

namespace ringstay {

void RunCallBack(Program& p);
void ReleaseLine(Program& p);
void DialCaller(Program& p);

}  // namespace ringstay
