// Flag specifications and the upgrade of a validated caller's record.
#include "record/upgrade.h"

#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "support/text_codes.h"

namespace ringstay {

// Works out flag bytes from text and writes the configured upgrades into the caller's record.
// ApplyFlagSpec gives bit 0 to the leftmost counted character, so "X-N" over a current 0x06 yields
// 0x05. UpgradeCaller takes the flag bytes from the settings as they stand, changes p.record in
// memory and saves it once after both steps.
uint8_t ApplyFlagSpec(const std::string& spec, uint8_t current) {
  constexpr size_t kBits = 8;
  // Ten characters give first = 2, so the two leading ones are ignored.
  const size_t first = spec.size() > kBits ? spec.size() - kBits : 0;
  uint8_t result = 0;
  for (size_t k = first; k < spec.size(); ++k) {
    const auto bit = static_cast<uint8_t>(1u << (k - first));
    switch (spec[k]) {
      case 'X':
      case 'x':
      case '1':
        result |= bit;
        break;
      case '-':
      case '0':
        break;
      default:  // N, and any character the sysop may have mistyped: the bit stays
        result |= current & bit;
        break;
    }
  }
  return result;
}

void UpgradeCaller(Program& p) {
  const Settings& s = p.settings;
  if (s.secLevelGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating User's Security Level and Time Limit...");
    p.record.setSecurityLevel(s.SECLEVEL);
    // Zero leaves the record's own time limit in place, while the level still changes.
    if (s.TIMELIMIT != 0) p.record.setTimeLimit(s.TIMELIMIT);
  }
  if (s.anyFlagGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating User's Flags...");
    for (int set = 0; set < 4; ++set) {
      if (s.flagGiven[static_cast<size_t>(set)])
        p.record.setFlags(set, s.newFlags[static_cast<size_t>(set)]);
    }
  }
  // With neither kind of change given, nothing is written and recordSaved keeps its value.
  if (s.secLevelGiven || s.anyFlagGiven) {
    ShowLocal(p.io, std::string(kCrLf) + "Updating " + RecordFileKind(p.record.layout) + "...");
    SaveCallerRecord(p.io, p.record);
    p.recordSaved = true;
  }
}

}  // namespace ringstay
