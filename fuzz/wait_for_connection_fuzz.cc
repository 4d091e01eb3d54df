// Fuzz target: the wait after each dial fed arbitrary modem replies and carrier changes
// (see fuzz::Schedule), for up to three dials. Whatever the modem says, each wait ends
// within its time limit and a chunk's length, a dial is uncounted at most once, and a
// voice answer locks the number out in the bad-number list.
#include <cstddef>
#include <cstdint>

#include "app/session.h"
#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/run_end.h"
#include "modem/modem_dialogue.h"
#include "platform/time/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  const bool hotKeys = options & 4;
  const uint8_t timeout = input.Take();

  FakeMachine m;
  fuzz::WatchHeadlessOutput(m);
  Program p{m.machine};
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
  Settings& s = p.settings;
  s.MODEMTIMEOUT = static_cast<float>(timeout % 61) / 2;
  s.badNumberOn = options & 1;
  s.BADNUMBER = "badnum.txt";
  if (options & 16) m.WriteFile("badnum.txt", "5559990000");  // no line end after its last line
  if (options & 2) s.DISPLAY = Display::kDirect;
  s.LOGPATH = "rg.log";
  s.loggingOn = true;
  p.number.chosenNumber = "5551234567";
  p.number.dialNumber = "15551234567";
  m.fossil.isOpen = true;
  p.port.Open();
  m.fossil.carrier = options & 8;
  if (hotKeys) m.keyboard.EnableHotKeys();

  // Three waits of at most 30 s each, 550 ticks, and their settling pauses.
  fuzz::Schedule schedule(m, input.Rest(), 2000);
  schedule.Attach();
  int code = -1;
  try {
    for (int dial = 0; dial < 3 && !p.callBack.connected; ++dial) {
      ++p.callBack.attempts;
      const int16_t attempts = p.callBack.attempts;
      const uint32_t start = m.clock.ticks;
      if (WaitForConnection(p.io, p.callBack) == DialAnswer::kVoice) VoiceLockout(p.io, p.number);
      FUZZ_CHECK(p.callBack.attempts == attempts || p.callBack.attempts == attempts - 1);
      if (!hotKeys) {
        // The time limit, then at most one chunk of 256 characters and the settling pause.
        const double limit = s.MODEMTIMEOUT / kSecondsPerTick + 2 + 256 + 2 * 18 + 2;
        FUZZ_CHECK(TicksBetween(start, m.clock.ticks) <= limit);
      }
    }
  } catch (const RunEnded& end) {
    code = end.code;
  } catch (const fuzz::InputSpent&) {
    FUZZ_CHECK(hotKeys);  // only a chat waits for the sysop without end
    return 0;
  }
  if (code == -1) return 0;
  // 2: the BBS ended the door; 10: a voice answered; 14: the twit.
  FUZZ_CHECK(code == 2 || code == 10 || (hotKeys && code == 14) || (hotKeys && code == 9));
  if (code == 10) {
    FUZZ_CHECK(s.badNumberOn);
    const std::string list = m.ReadFile("badnum.txt");
    const std::string line = "\r\n" + p.number.chosenNumber + "\r\n";
    const bool endsWithLine = list.size() >= line.size() &&
                              list.compare(list.size() - line.size(), line.size(), line) == 0;
    FUZZ_CHECK(endsWithLine || list == p.number.chosenNumber + "\r\n");
  }
  return 0;
}
