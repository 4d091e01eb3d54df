// The configuration read over the run's own caller record, so that a flag line that
// cannot load it ends the run as any record load does.
#include "app/configuration.h"

#include "io/caller_record_file.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "platform/files/text_reader.h"
#include "support/text_codes.h"

namespace ringstay {

uint8_t RecordFlags::CurrentFlags(const Settings&, int set) {
  LoadCallerRecord(io_, record_);
  return record_.flags(set);
}

void ReadConfiguration(Spine& io, Settings& settings, CallerRecord& record) {
  const std::string name = io.configPath;
  TextReader file = OpenOrAbort(io, name);
  RecordFlags flags(io, record);
  ReadSettings(file, settings, flags);
  if (!file.status().ok()) {
    AbortOnFileError(io, name, "Could not read " + name + " - " + file.status().error);
  }
  file.Close();
}

void CheckSysopName(Spine& io, const std::string& configPath) {
  if (!io.settings.SYSOPNAME.empty()) return;
  const std::string detail = "SysopName missing in " + configPath;
  // Without a log the operator would not learn why the run ended; tell the screen too.
  ShowFault(io, {detail});
  AbortRoutine(io, Abort{"", detail});
  EndRun(io, ExitCode::kNoSysopName, Line::kKeep, {detail});
}

}  // namespace ringstay
