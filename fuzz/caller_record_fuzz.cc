// Fuzz target: the caller record loaded from arbitrary drop-file bytes, its fields read,
// a data phone number edited, the upgrade, and the save. The save must write exactly
// the record in front of the bytes that followed it, and an edit must stay in its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/run_end.h"
#include "fakes/scenario.h"
#include "fuzz_support.h"
#include "record/record_file.h"
#include "record/upgrade.h"

namespace ringstay {
namespace {

void CheckField(const CallerRecord& record, CountedText field) {
  const std::string text = record.Text(field);
  FUZZ_CHECK(text.size() <= field.width);
  FUZZ_CHECK(text.size() == std::min<size_t>(record.bytes[field.offset], field.width));
  FUZZ_CHECK(std::equal(text.begin(), text.end(), record.bytes.begin() + field.offset + 1,
                        [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }));
}

}  // namespace
}  // namespace ringstay

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  const std::string newPhone = input.Take(input.Take() % 24);
  const std::string file = input.Rest();

  FakeMachine m;
  Program p{m.machine};
  m.WriteFile("exitinfo.bbs", file);
  try {
    LoadCallerRecord(p);
  } catch (const RunEnded&) {
    fuzz::Fail(__FILE__, __LINE__, "a readable drop file ended the run");
  }
  for (size_t i = 0; i < kCallerRecordSize; ++i) {
    FUZZ_CHECK(p.record.bytes[i] == (i < file.size() ? static_cast<uint8_t>(file[i]) : 0));
  }
  for (CountedText field :
       {kCallerNameField, kLocationField, kPasswordField, kDataPhoneField, kHomePhoneField}) {
    CheckField(p.record, field);
  }
  (void)p.record.baud();
  (void)p.record.userRecordNumber();

  // The permanent edit: the typed text, cut to the field, and nothing beside it touched.
  const CallerRecord before = p.record;
  p.record.SetText(kDataPhoneField, newPhone);
  const std::string kept = newPhone.substr(0, kDataPhoneField.width);
  FUZZ_CHECK(p.record.dataPhone() == kept);
  for (size_t i = 0; i < kCallerRecordSize; ++i) {
    const bool inField =
        i >= kDataPhoneField.offset && i <= kDataPhoneField.offset + kDataPhoneField.width;
    if (!inField) FUZZ_CHECK(p.record.bytes[i] == before.bytes[i]);
  }

  Settings& s = p.settings;
  s.secLevelGiven = options & 1;
  s.SECLEVEL = static_cast<int16_t>(options * 37);
  s.TIMELIMIT = static_cast<int16_t>(options & 2 ? 0 : options * 11);
  s.anyFlagGiven = options & 4;
  s.flagGiven = {true, false, (options & 8) != 0, true};
  s.newFlags = {options, 0, static_cast<uint8_t>(~options), 0x55};
  const CallerRecord upgraded = [&] {
    CallerRecord expected = p.record;
    if (s.secLevelGiven) {
      expected.setSecurityLevel(s.SECLEVEL);
      if (s.TIMELIMIT != 0) expected.setTimeLimit(s.TIMELIMIT);
    }
    if (s.anyFlagGiven) {
      for (int set = 0; set < 4; ++set) {
        if (s.flagGiven[static_cast<size_t>(set)])
          expected.setFlags(set, s.newFlags[static_cast<size_t>(set)]);
      }
    }
    return expected;
  }();
  UpgradeCaller(p);
  FUZZ_CHECK(p.record.bytes == upgraded.bytes);

  SaveCallerRecord(p);
  const std::string saved = m.ReadFile("exitinfo.bbs");
  const std::string record(p.record.bytes.begin(), p.record.bytes.end());
  const std::string after = file.size() > kCallerRecordSize ? file.substr(kCallerRecordSize) : "";
  FUZZ_CHECK(saved == record + after);
  return 0;
}
