// Reading the configuration at start-up, and the SYSOPNAME check after it.
#pragma once

#include <string>

#include "config/config_reader.h"
#include "config/settings.h"
#include "io/spine.h"
#include "record/caller_record.h"

namespace ringstay {

// A run's flag source: the caller record is loaded afresh for every flag line, from the
// file EXITINFOPATH names then; a record that cannot be loaded ends the run as at start.
class RecordFlags : public FlagSource {
 public:
  RecordFlags(Spine& io, CallerRecord& record) : io_(io), record_(record) {}
  uint8_t CurrentFlags(const Settings& settings, int set) override;

 private:
  Spine& io_;
  CallerRecord& record_;
};

// Fills `settings` from the file the spine names (its configuration path); ends the run
// with code 1 when the file cannot be opened. A flag line loads `record` as it is read.
void ReadConfiguration(Spine& io, Settings& settings, CallerRecord& record);
// Ends the run with code 3 when SYSOPNAME is empty; the entry names `configPath`, the
// path in capitals.
void CheckSysopName(Spine& io, const std::string& configPath);

}  // namespace ringstay
