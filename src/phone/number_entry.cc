// Placeholder until this subsystem is built.
#include "phone/number_entry.h"

namespace ringstay {

std::optional<std::string> EditPhoneNumber(Program&) { return std::nullopt; }
void ValidateNumber(Program&, const std::string&) {}

}  // namespace ringstay
