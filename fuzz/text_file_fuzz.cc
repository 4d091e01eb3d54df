// Fuzz target: a goodbye text file of arbitrary bytes shown to the caller and the local
// screen. The caller gets each line of the file with a CR LF, nothing else but the NUL
// that breaks every third '+' in a row, and nothing shown locally can steer the
// operator's terminal.
#include <cstddef>
#include <cstdint>

#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "platform/files/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  const std::string file = input.Rest();

  FakeMachine m;
  fuzz::WatchHeadlessOutput(m);
  Program p{m.machine};
  CallerSpec caller;
  caller.baud = options & 1 ? 0 : 2400;
  p.record = RecordOf(ExitInfoBytes(caller));
  if (options & 2) p.settings.DISPLAY = Display::kDirect;
  m.fossil.isOpen = true;
  p.port.Open();
  m.WriteFile("goodbye.txt", file);

  try {
    TextReader reader = OpenOrAbort(p.io, "GOODBYE.TXT");  // found without regard to case
    ShowTextFile(p.io, reader);
    FUZZ_CHECK(!reader.isOpen());
  } catch (const RunEnded&) {
    fuzz::Fail(__FILE__, __LINE__, "a readable text file ended the run");
  }
  std::string expected = "\r\n";
  for (const std::string& line : fuzz::DosLines(file)) expected += line + "\r\n";
  std::string toModem;
  int pluses = 0;
  for (char ch : expected) {
    if (ch == '+' && ++pluses == 3) {
      toModem += '\0';
      pluses = 1;
    } else if (ch != '+') {
      pluses = 0;
    }
    toModem += ch;
  }
  FUZZ_CHECK(m.fossil.sent == toModem);
  FUZZ_CHECK(m.screen.shown() == expected);
  return 0;
}
