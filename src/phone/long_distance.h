// The long-distance question, the number as dialled, and the sysop's policy.
#pragma once

#include <string>

#include "config/settings.h"
#include "io/spine.h"
#include "phone/number_choice.h"
#include "platform/time/clock.h"

namespace ringstay {

// The dial string for `number` after the area-code cut and the "1" prefix.
std::string DialStringFor(const Settings& settings, const std::string& number, char answer);
// LDSTART/LDSTOP window test at hhmm `now`; true when a call is refused by the hour.
bool OutsideLongDistanceHours(const Settings& settings, int now);
// Outside the hours, long-distance call-backs are refused for the rest of the run.
void CheckLongDistanceHours(Settings& settings, const DateTime& now);
// Asks, shapes the dial number, and refuses with code 7 where the policy says so.
void DecideLongDistance(Spine& io, Settings& settings, NumberChoice& choice);

}  // namespace ringstay
