// Sends a text file to the caller and the local screen, line by line.
#pragma once

#include <string>

#include "io/spine.h"
#include "platform/files/dos_files.h"
#include "platform/files/text_reader.h"

namespace ringstay {

// `file` was opened by OpenOrAbort; it is closed on return.
void ShowTextFile(Spine& io, TextReader& file);

// The goodbye file a setting names. A goodbye file is optional: with no name nothing is
// shown; a named file that cannot be opened ends the run with code 1.
void ShowGoodbyeFile(Spine& io, const std::string& name);

}  // namespace ringstay
