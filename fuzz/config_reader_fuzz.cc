// Fuzz target: the configuration reader over arbitrary file bytes. The file read whole
// must give the same settings as its lines applied one by one, and may end the run only
// as a missing file does.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/configuration.h"
#include "config/config_reader.h"
#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/run_end.h"

namespace ringstay {
namespace {

// The ending code of `read`, or -1 when it ran through.
template <typename Read>
int CodeOf(Read read) {
  try {
    read();
  } catch (const RunEnded& end) {
    return end.code;
  }
  return -1;
}

}  // namespace
}  // namespace ringstay

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // File names stay inside the run's folder: a flag line reads the caller record named
  // by EXITINFOPATH and a failure appends to LOGPATH, which must not reach the host's files.
  std::replace(bytes.begin(), bytes.end(), '/', '_');

  FakeMachine m;
  m.WriteFile("rg.cfg", bytes);
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  Program whole{m.machine};
  const int wholeCode = CodeOf([&] { ReadConfiguration(whole.io, whole.settings, whole.record); });
  FUZZ_CHECK(wholeCode == -1 || wholeCode == 1);

  Program byLine{m.machine};
  RecordFlags flags(byLine.io, byLine.record);
  const int lineCode = CodeOf([&] {
    for (const std::string& line : fuzz::DosLines(bytes)) {
      ApplyConfigurationLine(byLine.settings, line, flags);
    }
  });
  FUZZ_CHECK(wholeCode == lineCode);
  if (wholeCode != -1) return 0;
  FUZZ_CHECK(whole.settings == byLine.settings);
  FUZZ_CHECK(whole.record == byLine.record);

  const Settings& s = whole.settings;
  FUZZ_CHECK(s.areaCodeCount >= 0 && s.areaCodeCount <= 5);
  FUZZ_CHECK(s.quickPhoneCount >= 0 && s.quickPhoneCount <= 2);
  for (const std::string* modem : {&s.MODEMINIT, &s.MODEMRESET, &s.OFFHOOK, &s.ONHOOK}) {
    FUZZ_CHECK(modem->find('|') == std::string::npos);
    FUZZ_CHECK(
        std::none_of(modem->begin(), modem->end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }));
  }
  FUZZ_CHECK(s.MODEMTIMEOUT == s.MODEMTIMEOUT && s.USERTIMEOUT == s.USERTIMEOUT);  // no NaN
  return 0;
}
