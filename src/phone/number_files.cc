// Placeholder until this subsystem is built.
#include "phone/number_files.h"

namespace ringstay {

bool IsDirectoryDuplicate(const std::string&, const std::string&) { return false; }
bool MatchesBadNumberLine(const std::string&, const std::string&) { return false; }
std::string BadNumberHeaderLine() { return {}; }
void CheckDirectory(Program&) {}
void CheckBadNumbers(Program&) {}
void PrepareDirectoryEntry(Program&) {}
void AppendDirectoryEntry(Program&) {}
void AppendBadNumber(Program&) {}

}  // namespace ringstay
