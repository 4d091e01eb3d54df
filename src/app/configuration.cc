// The configuration read over the run's own caller record, so that a flag line that
// cannot load it ends the run as any record load does.
#include "app/configuration.h"

#include "config/config_reader.h"
#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/run_end.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// The record is loaded afresh for every flag line, from the file EXITINFOPATH names then.
class RecordFlags : public FlagSource {
 public:
  explicit RecordFlags(Program& p) : p_(p) {}
  uint8_t CurrentFlags(const Settings&, int set) override {
    LoadCallerRecord(p_.io, p_.record);
    return p_.record.flags(set);
  }

 private:
  Program& p_;
};

}  // namespace

void ReadConfiguration(Program& p) {
  TextReader file = OpenOrAbort(p.io, p.start.configPath);
  const std::string name = p.start.configPath;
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
  ShowLocal(p.io, std::string(kCrLf) + detail + kCrLf);
  AbortRoutine(p.io, Abort{"", detail});
  EndRun(p.io, ExitCode::kNoSysopName, Line::kKeep);
}

}  // namespace ringstay
