// Record 1 of the caller record file: read whole, written whole, and the bytes after
// it left alone. A file that fails after its open ends the run with code 1.
#include "record/record_file.h"

#include <algorithm>

#include "app/run_end.h"

namespace ringstay {

void LoadCallerRecord(Program& p) {
  const std::string name = p.settings.EXITINFOPATH;
  p.abortDetail = name;
  RequireReadable(p);
  std::string bytes;
  const FileStatus status =
      ReadFilePrefix(p.machine.files.HostPath(name), kCallerRecordSize, bytes);
  if (!status.ok()) AbortOnFileError(p, name, "Could not read " + name + " - " + status.error);
  // A short file leaves the rest of the record zero.
  p.record.bytes.fill(0);
  std::copy(bytes.begin(), bytes.end(), p.record.bytes.begin());
}

void SaveCallerRecord(Program& p) {
  const std::string name = p.settings.EXITINFOPATH;
  p.abortDetail = name;
  RequireReadable(p);
  const std::string bytes(p.record.bytes.begin(), p.record.bytes.end());
  const FileStatus status = ReplaceFilePrefix(p.machine.files.HostPath(name), bytes);
  if (!status.ok()) AbortOnFileError(p, name, "Could not write " + name + " - " + status.error);
  p.recordSaved = true;
}

void TwitCallerRecord(Program& p) {
  p.record.setSecurityLevel(0);
  SaveCallerRecord(p);
}

}  // namespace ringstay
