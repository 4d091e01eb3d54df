// A session already past start-up, for the hot-key scenarios: status screen drawn, port
// open, caller record in place, hot keys enabled. The fake driver plays the caller.
#pragma once

#include <functional>
#include <string>

#include "app/hot_keys.h"
#include "console/status_screen.h"
#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_window.h"

namespace ringstay {

// Plain, so that a table test can build a fresh one per row; fixtures derive from it.
class ConsoleSession {
 public:
  ConsoleSession() {
    p.settings.SYSOPNAME = "Pat Sysop";
    p.settings.USERTIMEOUT = 60;
    p.settings.FOREGROUND = 14;
    p.settings.BACKGROUND = 1;
    p.settings.WINDOWFRAME = 2;
  }

  void Direct() { p.settings.DISPLAY = Display::kDirect; }

  // Start-up as far as the greeting, with the caller at `baud` (0: local).
  void Start(int16_t baud = 2400) {
    CallerSpec spec;
    spec.baud = baud;
    m.WriteFile("exitinfo.bbs", ExitInfoBytes(spec));
    p.record = RecordOf(ExitInfoBytes(spec));
    DrawStatusScreen(p.io, p.console);
    p.port.Open();
    ClearTextWindow(p.io);
    ShowStatusLines(p.io, p.console);
    m.keyboard.EnableHotKeys();
  }

  void Press(uint16_t key) { m.keys.keys.push_back(key); }
  // The caller's reply once the program has sent `whenSent`; local keys may come too.
  void CallerReplies(const std::string& whenSent, const std::string& reply,
                     std::vector<uint16_t> keys = {}) {
    m.fossil.script.push_back(FakeFossil::Reaction{whenSent, reply, std::move(keys), false, false});
  }

  // Runs `step` and returns the exit code it ended the run with, or -1 when it returned.
  int EndCode(const std::function<void()>& step) { return ExitCodeOf(step); }

  std::string SentSince(size_t mark) const { return m.fossil.sent.substr(mark); }

  FakeMachine m;
  Program p{m.machine};
};

// Every cell and the cursor of a page, to see that it came back exactly.
struct PageSnapshot {
  PageSnapshot(const Screen& screen, int page) {
    for (int r = 1; r <= VideoMemory::kRows; ++r) {
      for (int c = 1; c <= VideoMemory::kColumns; ++c) {
        const Cell& cell = screen.video.At(page, r, c);
        cells += static_cast<char>(cell.character);
        cells += static_cast<char>(cell.attribute);
      }
    }
    const Cursor& cursor = screen.video.CursorOf(page);
    row = cursor.row;
    column = cursor.column;
  }
  bool operator==(const PageSnapshot&) const = default;
  std::string cells;
  int row = 0;
  int column = 0;
};

}  // namespace ringstay
