// Sends a text file to the caller and the local screen, line by line.
#pragma once

#include "app/program.h"
#include "platform/dos_files.h"

namespace ringstay {

// `file` was opened by OpenOrAbort; it is closed on return.
void ShowTextFile(Program& p, TextReader& file);

}  // namespace ringstay
