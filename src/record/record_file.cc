// Placeholder until this subsystem is built.
#include "record/record_file.h"

namespace ringstay {

void LoadCallerRecord(Program&) {}
void SaveCallerRecord(Program&) {}
void TwitCallerRecord(Program&) {}

}  // namespace ringstay
