// Reading the configuration at start-up, and the SYSOPNAME check after it.
#pragma once

#include "app/program.h"
#include "config/config_reader.h"

namespace ringstay {

// A run's flag source: the caller record is loaded afresh for every flag line, from the
// file EXITINFOPATH names then; a record that cannot be loaded ends the run as at start.
class RecordFlags : public FlagSource {
 public:
  explicit RecordFlags(Program& p) : p_(p) {}
  uint8_t CurrentFlags(const Settings& settings, int set) override;

 private:
  Program& p_;
};

// Fills the settings from the configuration path; ends the run with code 1 when the
// file cannot be opened. A flag line loads the caller record as it is read.
void ReadConfiguration(Program& p);
// Ends the run with code 3 when SYSOPNAME is empty.
void CheckSysopName(Program& p);

}  // namespace ringstay
