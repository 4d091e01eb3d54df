// Reading the configuration at start-up, and the SYSOPNAME check after it.
#pragma once

#include "app/program.h"

namespace ringstay {

// Fills the settings from the configuration path; ends the run with code 1 when the
// file cannot be opened. A flag line loads the caller record as it is read.
void ReadConfiguration(Program& p);
// Ends the run with code 3 when SYSOPNAME is empty.
void CheckSysopName(Program& p);

}  // namespace ringstay
