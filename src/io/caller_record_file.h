// Loading and saving the caller record in the file named by EXITINFOPATH.
#pragma once

#include <optional>
#include <string>

#include "io/run_end.h"
#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// Reads the record with the layout the file holds: DOOR.SYS by its name or its first
// line, an EXITINFO.BBS layout by the file's size. A file too short for any layout ends
// the run with code 1.
void LoadCallerRecord(Spine& io, CallerRecord& record);
// Why a save did not happen: the lines the sysop is shown, the abort's detail, and the
// system's words logged after it (none when the detail says it all).
struct RecordSaveFailure {
  FaultReason shown;
  std::string detail;
  std::string reason;
};

// Writes the fields this run changed into the file, each where the file's layout keeps
// it; every other byte and the file's length stay. The file is whole either way, old or
// new. A file that differs in any way from what the run read (the host wrote it again)
// is not written. Returns why nothing was saved, or nothing when the record was.
std::optional<RecordSaveFailure> TrySaveCallerRecord(Spine& io, CallerRecord& record);
// The same, ending the run through the abort routine with code 1 when it fails.
void SaveCallerRecord(Spine& io, CallerRecord& record);
// Ends the run for a save that failed: the line on the sysop's screen, the abort routine,
// code 1.
[[noreturn]] void EndForUnsavedRecord(Spine& io, const RecordSaveFailure& failure);
// The local line that names the layout read, for the sysop only.
void ShowRecordLayout(Spine& io);

}  // namespace ringstay
