// Placeholder until this subsystem is built.
#include "log/log_writer.h"

namespace ringstay {

void WriteLogEntry(Program& p) { p.callerFlag = false; p.logMark = ' '; }
void ComposeLogHeader(Program&) {}
std::string FormatLogEntry(const std::string&, char, const DateTime&, const std::string& text) { return text; }

}  // namespace ringstay
