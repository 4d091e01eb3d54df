// Placeholder until this subsystem is built.
#include "io/text_file.h"

namespace ringstay {

void ShowTextFile(Program&, TextReader& file) { file.Close(); }

}  // namespace ringstay
