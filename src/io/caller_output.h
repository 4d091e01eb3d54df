// Text to the caller and the local screen together, or to the local screen alone.
#pragma once

#include <string>

#include "app/program.h"

namespace ringstay {

void SendToCaller(Program& p, const std::string& text);
void ShowLocal(Program& p, const std::string& text);

}  // namespace ringstay
