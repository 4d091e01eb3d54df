// The caller record file: its layout chosen when it is read, and only the changed
// fields written back. A file that fails after its open ends the run with code 1.
#include "record/record_file.h"

#include <algorithm>

#include "app/run_end.h"
#include "io/caller_output.h"
#include "record/door_sys.h"
#include "record/drop_file.h"
#include "record/exitinfo_layouts.h"

namespace ringstay {

namespace {

// Ends the run with `reason` on the screen and in the log, the caller told that the
// door is aborting.
[[noreturn]] void RefuseRecord(Program& p, const std::string& reason) {
  ShowLocal(p, std::string(kCrLf) + reason + kCrLf);
  AbortRun(p, Abort{"", reason});
}

}  // namespace

void LoadCallerRecord(Program& p) {
  const std::string name = p.settings.EXITINFOPATH;
  RequireReadable(p, name);
  std::string bytes;
  const FileStatus status =
      ReadFilePrefix(p.machine.files.HostPath(name), kDropFileReadLimit, bytes);
  if (!status.ok()) AbortOnFileError(p, name, "Could not read " + name + " - " + status.error);
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  // A short or empty file would read as a local caller whom no time-out ends.
  if (!layout) RefuseRecord(p, TooShortReason(name, bytes.size()));
  p.record = DecodeDropFile(*layout, bytes);
}

void SaveCallerRecord(Program& p) {
  const std::string name = p.settings.EXITINFOPATH;
  RequireReadable(p, name);
  const std::string hostPath = p.machine.files.HostPath(name);
  const CallerRecord& record = p.record;
  const bool doorSys = record.layout == RecordLayout::kDoorSys;
  std::string bytes;
  FileStatus status = doorSys ? ReadWholeFile(hostPath, bytes)
                              : ReadFilePrefix(hostPath, kLargestRecordSize, bytes);
  if (!status.ok()) AbortOnFileError(p, name, "Could not read " + name + " - " + status.error);
  // Fields written with another layout than they were read with would land elsewhere.
  if (DropFileLayout(name, bytes) != record.layout ||
      (!doorSys && bytes.size() != std::min(record.sizeRead, kLargestRecordSize))) {
    RefuseRecord(p, name + " has changed since it was read: not updated");
  }
  if (doorSys) {
    EncodeDoorSysChanges(record.fields, record.changed, bytes);
    // The lines changed may change length, so the whole file is written anew.
    status = WriteFileAtomically(hostPath, bytes, true);
  } else {
    EncodeChangedFields(ExitInfoLayoutOf(record.layout), record.fields, record.changed, bytes);
    status = ReplaceFilePrefix(hostPath, bytes);
  }
  if (!status.ok()) AbortOnFileError(p, name, "Could not write " + name + " - " + status.error);
  p.recordSaved = true;
}

void TwitCallerRecord(Program& p) {
  p.record.setSecurityLevel(0);
  SaveCallerRecord(p);
}

void ShowRecordLayout(Program& p) {
  ShowLocal(p, p.settings.EXITINFOPATH + ": " + DescribeRecord(p.record) + kCrLf);
}

}  // namespace ringstay
