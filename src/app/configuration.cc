// The configuration read over the run's own caller record, so that a flag line that
// cannot load it ends the run as any record load does.
#include "app/configuration.h"

#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/run_end.h"
#include "support/text_codes.h"

namespace ringstay {

uint8_t RecordFlags::CurrentFlags(const Settings&, int set) {
  LoadCallerRecord(p_.io, p_.record);
  return p_.record.flags(set);
}

void ReadConfiguration(Program& p) {
  const std::string name = p.start.configName;
  TextReader file = OpenOrAbort(p.io, name);
  RecordFlags flags(p);
  ReadSettings(file, p.settings, flags);
  if (!file.status().ok()) {
    AbortOnFileError(p.io, name, "Could not read " + name + " - " + file.status().error);
  }
  file.Close();
}

void CheckSysopName(Program& p) {
  if (!p.settings.SYSOPNAME.empty()) return;
  const std::string detail = "SysopName missing in " + p.start.configPath;
  // Without a log the operator would not learn why the run ended; tell the screen too.
  ShowFault(p.io, {detail});
  AbortRoutine(p.io, Abort{"", detail});
  EndRun(p.io, ExitCode::kNoSysopName, Line::kKeep, {detail});
}

}  // namespace ringstay
