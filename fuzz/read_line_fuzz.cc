// Fuzz target: ReadLine fed an arbitrary stream of caller bytes, local keys, carrier
// drops and stop requests (see fuzz::Schedule), prompt after prompt, in remote and local
// mode, with and without the masked echo and the hot keys. Whatever arrives, a line is at
// most 16 capitals-only characters, a masked line shows nothing but stars, nothing shown
// can steer the operator's terminal, and the run ends only in one of its own ways.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/caller_input.h"
#include "io/run_end.h"

namespace {

bool OnlyStarsAndBackspaces(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char ch) { return ch == '*' || ch == '\b'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  const bool local = options & 1;
  const bool masked = options & 2;
  const bool hotKeys = options & 8;
  const uint8_t timeout = input.Take();

  FakeMachine m;
  fuzz::WatchHeadlessOutput(m);
  Program p{m.machine};
  CallerSpec caller;
  caller.baud = local ? 0 : 2400;
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(caller));
  p.record = RecordOf(ExitInfoBytes(caller));
  Settings& s = p.settings;
  s.USERTIMEOUT = static_cast<float>(1 + timeout % 20);
  if (options & 4) s.DISPLAY = Display::kDirect;
  if (options & 16) s.DOSSHELL = DosShell::kYes;
  if (options & 32) {
    s.LOGPATH = "rg.log";
    s.loggingOn = true;
  }
  m.fossil.refuseEvery = (options >> 6) * 2;  // an echo the driver refuses is dropped
  m.fossil.isOpen = true;
  p.port.Open();
  if (hotKeys) m.keyboard.EnableHotKeys();

  // A remote caller who sends nothing more times out within 20 s, 365 waits.
  fuzz::Schedule schedule(m, input.Rest(), 400);
  schedule.Attach();
  int code = -1;
  try {
    for (;;) {
      const size_t sentBefore = m.fossil.sent.size();
      const size_t shownBefore = m.screen.shown().size();
      const std::string line = ReadLine(p.io, masked ? Echo::kMasked : Echo::kPlain);
      FUZZ_CHECK(!line.empty() && line.size() <= 16);
      FUZZ_CHECK(line.back() == '\r' || line.size() == 16);
      FUZZ_CHECK(
          std::none_of(line.begin(), line.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }));
      // A chat or a shell shows texts of its own; without them only the echo is shown.
      if (masked && !hotKeys) {
        FUZZ_CHECK(OnlyStarsAndBackspaces(m.fossil.sent.substr(sentBefore)));
        FUZZ_CHECK(OnlyStarsAndBackspaces(m.screen.shown().substr(shownBefore)));
      }
    }
  } catch (const RunEnded& end) {
    code = end.code;
  } catch (const fuzz::InputSpent&) {
    // The input ran out and a local caller never times out.
    FUZZ_CHECK(local || schedule.spent());
    return 0;
  }
  // 2: the BBS ended the door; 8: inactivity; 9: carrier lost; 14: the twit.
  if (local) {
    FUZZ_CHECK(code == 2 || code == 14);
  } else {
    FUZZ_CHECK(code == 2 || code == 8 || code == 9 || code == 14);
  }
  return 0;
}
