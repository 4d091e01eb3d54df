// The caller record file: its layout chosen when it is read, and only the changed
// fields written back. A file that fails after its open ends the run with code 1.
#include "io/caller_record_file.h"

#include <algorithm>

#include "io/caller_output.h"
#include "io/run_end.h"
#include "record/door_sys.h"
#include "record/drop_file.h"
#include "record/exitinfo_layouts.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// Ends the run with `reason` on the screen and in the log, the caller told that the
// door is aborting.
[[noreturn]] void RefuseRecord(Spine& io, const std::string& reason) {
  ShowLocal(io, std::string(kCrLf) + reason + kCrLf);
  AbortRun(io, Abort{"", reason});
}

}  // namespace

void LoadCallerRecord(Spine& io, CallerRecord& record) {
  const std::string name = io.settings.EXITINFOPATH;
  RequireReadable(io, name);
  std::string bytes;
  const FileStatus status =
      ReadFilePrefix(io.machine.files.HostPath(name), kDropFileReadLimit, bytes);
  if (!status.ok()) AbortOnFileError(io, name, "Could not read " + name + " - " + status.error);
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  // A short or empty file would read as a local caller whom no time-out ends.
  if (!layout) RefuseRecord(io, TooShortReason(name, bytes.size()));
  record = DecodeDropFile(*layout, bytes);
}

void SaveCallerRecord(Spine& io, const CallerRecord& record) {
  const std::string name = io.settings.EXITINFOPATH;
  RequireReadable(io, name);
  const std::string hostPath = io.machine.files.HostPath(name);
  const bool doorSys = record.layout == RecordLayout::kDoorSys;
  std::string bytes;
  FileStatus status = doorSys ? ReadWholeFile(hostPath, bytes)
                              : ReadFilePrefix(hostPath, kLargestRecordSize, bytes);
  if (!status.ok()) AbortOnFileError(io, name, "Could not read " + name + " - " + status.error);
  // Fields written with another layout than they were read with would land elsewhere.
  if (DropFileLayout(name, bytes) != record.layout ||
      (!doorSys && bytes.size() != std::min(record.sizeRead, kLargestRecordSize))) {
    RefuseRecord(io, name + " has changed since it was read: not updated");
  }
  if (doorSys) {
    EncodeDoorSysChanges(record.fields, record.changed, bytes);
    // The lines changed may change length, so the whole file is written anew.
    status = WriteFileAtomically(hostPath, bytes, true);
  } else {
    EncodeChangedFields(ExitInfoLayoutOf(record.layout), record.fields, record.changed, bytes);
    status = ReplaceFilePrefix(hostPath, bytes);
  }
  if (!status.ok()) AbortOnFileError(io, name, "Could not write " + name + " - " + status.error);
}

void ShowRecordLayout(Spine& io) {
  ShowLocal(io, io.settings.EXITINFOPATH + ": " + DescribeRecord(io.record) + kCrLf);
}

}  // namespace ringstay
