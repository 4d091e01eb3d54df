// Placeholder until this subsystem is built.
#include "record/upgrade.h"

namespace ringstay {

uint8_t ApplyFlagSpec(const std::string&, uint8_t current) { return current; }
void UpgradeCaller(Program&) {}

}  // namespace ringstay
