// Placeholder until this subsystem is built.
#include "support/local_console.h"

namespace ringstay {

void FlushKeyboard(Machine&) {}
Cursor ScreenBackspace(Machine& m) { return m.screen.cursor(); }
bool FileExists(Machine& m, const std::string& name) { return m.files.Exists(name); }

}  // namespace ringstay
