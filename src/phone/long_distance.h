// The long-distance question, the number as dialled, and the sysop's policy.
#pragma once

#include <string>

#include "app/program.h"

namespace ringstay {

// The dial string for `number` after the area-code cut and the "1" prefix.
std::string DialStringFor(const Settings& settings, const std::string& number, char answer);
// LDSTART/LDSTOP window test at hhmm `now`; true when a call is refused by the hour.
bool OutsideLongDistanceHours(const Settings& settings, int now);
void CheckLongDistanceHours(Program& p);
// Asks, shapes p.dialNumber, and refuses with code 7 where the policy says so.
void DecideLongDistance(Program& p);

}  // namespace ringstay
