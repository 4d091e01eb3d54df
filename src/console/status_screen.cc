// Placeholder until this subsystem is built.
#include "console/status_screen.h"

namespace ringstay {

void DrawStatusScreen(Program&) {}
void ShowStatusLines(Program&) {}
void ShowStatusPhone(Program&, const std::string&) {}
void SetTextWindow(Program&) {}
void ClearTextWindow(Program&) {}
std::string ComposeMarkField(const Settings&) { return std::string(15, ' '); }
std::string StatusLine1(const CallerRecord&) { return {}; }
std::string StatusLine2(const CallerRecord&) { return {}; }

}  // namespace ringstay
