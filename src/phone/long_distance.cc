// Placeholder until this subsystem is built.
#include "phone/long_distance.h"

namespace ringstay {

std::string DialStringFor(const Settings&, const std::string& number, char) { return number; }
bool OutsideLongDistanceHours(const Settings&, int) { return false; }
void CheckLongDistanceHours(Program&) {}
void DecideLongDistance(Program&) {}

}  // namespace ringstay
