// Where the text messages are counted, as the run and the check find it.
#pragma once

#include <string>

#include "config/settings.h"

namespace ringstay {

// TEXTLOG, or texts.dat in USERDIR's folder, else in the door's.
std::string TextLogName(const Settings& settings);

}  // namespace ringstay
