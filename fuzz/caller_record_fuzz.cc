// Fuzz target: a caller record loaded from arbitrary drop-file bytes (as EXITINFO.BBS, as
// DOOR.SYS or as DOOR32.SYS), its fields read, a data phone number edited, the upgrade,
// and the save. A DOOR32.SYS is never written.
// Only a file too short for any layout may end the run; a save keeps the length of a
// binary record and every byte outside the changed fields, and every DOOR.SYS line but
// the level's and the flags' (and the flags' too while their letters stay the same).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/closing.h"
#include "config/flag_setting.h"
#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/caller_record_file.h"
#include "io/run_end.h"
#include "record/door_sys.h"
#include "record/drop_file.h"
#include "record/exitinfo_layouts.h"

namespace ringstay {
namespace {

// The bytes of a binary record that a save may change for the fields in `changed`.
bool MayChange(const ExitInfoLayout& layout, uint8_t changed, size_t at) {
  const auto within = [at](size_t from, size_t count) { return at >= from && at < from + count; };
  for (size_t set = 0; set < 4; ++set) {
    if ((changed & (kChangedFlagsA << set)) && at == layout.flagsAt + set) return true;
  }
  return ((changed & kChangedSecurityLevel) && within(layout.securityLevelAt, 2)) ||
         ((changed & kChangedTimeLimit) && within(layout.timeLimitAt, 2)) ||
         ((changed & kChangedDataPhone) &&
          within(layout.dataPhone.offset, 1 + layout.dataPhone.width));
}

void CheckBinarySave(const CallerRecord& record, const std::string& file,
                     const std::string& saved) {
  FUZZ_CHECK(saved.size() == file.size());
  const ExitInfoLayout& layout = ExitInfoLayoutOf(record.layout);
  for (size_t i = 0; i < file.size(); ++i) {
    if (saved[i] != file[i]) FUZZ_CHECK(MayChange(layout, record.changed, i));
  }
  const CallerRecord reread = RecordOf(saved);
  FUZZ_CHECK(reread.layout == record.layout);
  // What was written reads back; the password fields are never written.
  FUZZ_CHECK(reread.fields == record.fields);
}

// The lines of a DOOR.SYS: only Ctrl-Z bytes at its very end are not part of them.
std::vector<std::string> DoorSysLines(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == '\x1A') --end;
  std::vector<std::string> lines;
  for (size_t at = 0; at < end;) {
    size_t stop = at;
    while (stop < end && text[stop] != '\r' && text[stop] != '\n') ++stop;
    lines.push_back(text.substr(at, stop - at));
    if (stop < end && text[stop] == '\r') ++stop;
    if (stop < end && text[stop] == '\n') ++stop;
    at = stop;
  }
  return lines;
}

void CheckDoorSysSave(const CallerRecord& record, const std::string& file,
                      const std::string& saved) {
  const std::vector<std::string> before = DoorSysLines(file);
  const std::vector<std::string> after = DoorSysLines(saved);
  FUZZ_CHECK(after.size() >= before.size());
  const std::string flagsBefore =
      before.size() >= kDoorSysLine.flags ? before[kDoorSysLine.flags - 1] : std::string();
  // The host's line stays as it wrote it unless its letters change.
  const bool lettersKept =
      FlagLetters(FlagsFromLetters(flagsBefore)) == FlagLetters(record.fields.flags);
  for (size_t i = 0; i < before.size(); ++i) {
    const size_t line = i + 1;
    if (line == kDoorSysLine.securityLevel && (record.changed & kChangedSecurityLevel)) continue;
    if (line == kDoorSysLine.flags && !lettersKept) continue;
    FUZZ_CHECK(after[i] == before[i]);
  }
  size_t lines = 0;
  const CallerFields reread = DecodeDoorSys(saved, lines);
  if (record.changed & kChangedSecurityLevel) {
    FUZZ_CHECK(reread.securityLevel == record.securityLevel());
  }
  if (record.changed & kChangedAnyFlags) {
    FUZZ_CHECK(reread.flags == FlagsFromLetters(FlagLetters(record.fields.flags)));
  }
}

}  // namespace
}  // namespace ringstay

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  const std::string newPhone = input.Take(input.Take() % 24);
  const std::string file = input.Rest();
  const std::string name = options & 0x80 ? (options & 0x10 ? "door32.sys" : "door.sys")
                                          : "exitinfo.bbs";

  FakeMachine m;
  Program p{m.machine};
  p.settings.EXITINFOPATH = name;
  m.WriteFile(name, file);
  const std::optional<RecordLayout> layout =
      DropFileLayout(name, file.substr(0, kDropFileReadLimit));
  try {
    LoadCallerRecord(p.io, p.record);
  } catch (const RunEnded& end) {
    FUZZ_CHECK(end.code == 1);
    FUZZ_CHECK(!layout);  // only a file too short for any layout is refused
    FUZZ_CHECK(m.ReadFile(name) == file);
    return 0;
  }
  FUZZ_CHECK(layout && p.record.layout == *layout);
  const bool textLayout =
      *layout == RecordLayout::kDoorSys || *layout == RecordLayout::kDoor32Sys;
  if (!textLayout) {
    const ExitInfoLayout& shape = ExitInfoLayoutOf(*layout);
    FUZZ_CHECK(p.record.callerName().size() <= shape.callerName.width);
    FUZZ_CHECK(p.record.dataPhone().size() <= shape.dataPhone.width);
    FUZZ_CHECK(p.record.homePhone().size() <= shape.homePhone.width);
  }

  if (options & 0x40) p.record.setDataPhone(newPhone);
  Settings& s = p.settings;
  s.secLevelGiven = options & 1;
  s.SECLEVEL = static_cast<int16_t>(options * 37);
  s.TIMELIMIT = static_cast<int16_t>(options & 2 ? 0 : options * 11);
  s.anyFlagGiven = options & 4;
  s.flagGiven = {true, false, (options & 8) != 0, true};
  s.newFlags = {options, 0, static_cast<uint8_t>(~options), 0x55};
  UpgradeCaller(p.io, p.record);
  const bool saved =
      (s.secLevelGiven || s.anyFlagGiven) && *layout != RecordLayout::kDoor32Sys;
  if (!saved) {
    FUZZ_CHECK(m.ReadFile(name) == file);
    return 0;
  }
  const std::string after = m.ReadFile(name);
  if (*layout == RecordLayout::kDoorSys) {
    CheckDoorSysSave(p.record, file, after);
  } else {
    CheckBinarySave(p.record, file, after);
  }
  return 0;
}
