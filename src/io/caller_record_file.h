// Loading and saving the caller record in the file named by EXITINFOPATH.
#pragma once

#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// Reads the record with the layout the file holds: DOOR.SYS by its name or its first
// line, an EXITINFO.BBS layout by the file's size. A file too short for any layout ends
// the run with code 1.
void LoadCallerRecord(Spine& io, CallerRecord& record);
// Writes the fields this run changed into the file, each where the file's layout keeps
// it; every other byte and the file's length stay. The file is whole either way.
void SaveCallerRecord(Spine& io, const CallerRecord& record);
// The local line that names the layout read, for the sysop only.
void ShowRecordLayout(Spine& io);

}  // namespace ringstay
