// Placeholder until this subsystem is built.
#include "config/config_reader.h"

namespace ringstay {

void ReadConfiguration(Program&) {}
void ApplyConfigurationLine(Program&, const std::string&) {}
void CheckSysopName(Program&) {}
int16_t IntegerValue(const std::string&) { return 0; }
float SecondsValue(const std::string&) { return 0; }
std::string ModemStringValue(const std::string& value) { return value; }

}  // namespace ringstay
