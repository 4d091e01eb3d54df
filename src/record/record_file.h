// Loading and saving the caller record in the file named by EXITINFOPATH.
#pragma once

#include "app/program.h"

namespace ringstay {

void LoadCallerRecord(Program& p);
void SaveCallerRecord(Program& p);
void TwitCallerRecord(Program& p);

}  // namespace ringstay
