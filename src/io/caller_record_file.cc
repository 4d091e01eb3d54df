// The caller record file: its layout chosen when it is read, and only the changed
// fields written back, into the file as it was read.
#include "io/caller_record_file.h"

#include "io/local_output.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "platform/files/whole_file.h"
#include "record/drop_file.h"
#include "support/local_console.h"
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
      ReadFilePrefix(io.machine.files, io.machine.files.HostPath(name), kDropFileReadLimit, bytes);
  if (!status.ok()) AbortOnFileError(io, name, "Could not read " + name + " - " + status.error);
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  // A short or empty file would read as a local caller whom no time-out ends.
  if (!layout) RefuseRecord(io, TooShortReason(name, bytes.size()));
  record = DecodeDropFile(*layout, bytes);
}

std::optional<RecordSaveFailure> TrySaveCallerRecord(Spine& io, CallerRecord& record) {
  const std::string name = io.settings.EXITINFOPATH;
  // No host reads it back; nothing is ever written into it.
  if (record.layout == RecordLayout::kDoor32Sys) return std::nullopt;
  if (!FileExists(io.machine, name)) {
    const std::string reason = OpenFailure(io, name);
    return RecordSaveFailure{{"Could not open " + name + " - aborting run.", reason}, name, reason};
  }
  const std::string hostPath = io.machine.files.HostPath(name);
  std::string bytes;
  FileStatus status = ReadWholeFile(io.machine.files, hostPath, bytes);
  if (!status.ok()) {
    const std::string reason = "Could not read " + name + " - " + status.error;
    return RecordSaveFailure{{reason}, name, reason};
  }
  // The run holds the file as it read it: any difference means that the host wrote the
  // file again (for another caller, perhaps), and fields written into it would give
  // this caller's upgrade to whoever the file is for now. Past the read limit nothing
  // is a field, and nothing was kept to compare.
  const bool changed = bytes.size() < kDropFileReadLimit
                           ? bytes != record.fileRead
                           : bytes.compare(0, kDropFileReadLimit, record.fileRead) != 0;
  if (changed) {
    const std::string reason = name + " changed since it was read; not updated";
    return RecordSaveFailure{{reason}, reason, ""};
  }
  EncodeDropFileChanges(record, bytes);
  status = WriteFileAtomically(io.machine.files, hostPath, bytes, true);
  if (!status.ok()) {
    const std::string reason = "Could not write " + name + " - " + status.error;
    return RecordSaveFailure{{reason}, name, reason};
  }
  // What the file holds now is this run's own writing: a later save (the twit's) is
  // compared with that.
  record.fileRead = bytes.substr(0, kDropFileReadLimit);
  return std::nullopt;
}

void EndForUnsavedRecord(Spine& io, const RecordSaveFailure& failure) {
  ShowFault(io, failure.shown);
  AbortRun(io, Abort{"", failure.detail, false, failure.reason}, failure.shown);
}

void SaveCallerRecord(Spine& io, CallerRecord& record) {
  const std::optional<RecordSaveFailure> failure = TrySaveCallerRecord(io, record);
  if (failure) EndForUnsavedRecord(io, *failure);
}

void ShowRecordLayout(Spine& io) {
  ShowLocal(io, io.settings.EXITINFOPATH + ": " + DescribeRecord(io.record) + kCrLf);
}

}  // namespace ringstay
