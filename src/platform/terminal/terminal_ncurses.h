// The operator's terminal through ncursesw: shows the active page of video memory in
// colour and reads the keyboard as BIOS keystrokes.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/keyboard.h"
#include "platform/terminal/video_memory.h"
#include "platform/time/waiter_posix.h"

struct screen;  // ncurses' SCREEN

namespace ringstay {

class NcursesTerminal {
 public:
  // The descriptions tried, in order, when terminfo does not know TERM (or it is unset).
  static const std::vector<std::string>& FallbackDescriptions();

  // Takes over the terminal on `outputFd`. Keys come from `inputFd` when it is that
  // same terminal, else from /dev/tty when that is it, else there are none. With TERM
  // unset or unknown the first of `fallbacks` that terminfo knows is used, and notice()
  // says so. Empty when `outputFd` is not a terminal, is smaller than 80 x 24, or
  // cannot be driven (no description works, or TERM's cannot place the cursor): the
  // terminal is then left as it was, and `refusal` (when given) tells the operator why,
  // or is empty for output that is no terminal at all.
  static std::unique_ptr<NcursesTerminal> Open(
      VideoMemory& video, int outputFd = STDOUT_FILENO, int inputFd = STDIN_FILENO,
      std::string* refusal = nullptr,
      const std::vector<std::string>& fallbacks = FallbackDescriptions());
  // Gives the terminal back in the modes it had before Open. On a terminal with a
  // separate full-screen buffer the last page is then printed, so its last messages
  // stay readable after the program has ended.
  ~NcursesTerminal();
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  // Brings the terminal up to date with the active page, its cursor and its bells.
  // Cheap when nothing changed: only changed cells are sent.
  void Refresh();
  // Takes one waiting key as a BIOS keystroke. Never waits, except for the short
  // escape delay that tells a bare ESC from the start of a function key.
  bool ReadKey(uint16_t& key);
  // Leaves the terminal to another program (ordinary modes, the page printed when the
  // full-screen buffer hides it, the cursor where the page has it) and takes it back,
  // redrawn from video memory.
  void Suspend();
  void Resume();

  int inputFd() const { return inputFd_; }  // -1 when there is no keyboard
  int outputFd() const { return outputFd_; }
  // Shown on the terminal's top row for the whole run: which description stands in for
  // TERM. Empty when TERM's own is used.
  const std::string& notice() const { return notice_; }

 private:
  enum class Colours { kNone, kEight, kSixteen };
  NcursesTerminal(VideoMemory& video, int outputFd);
  bool Start(int inputFd, const std::string& description);
  // Fits the 25 rows of a page to the terminal's height: the page's bottom rows (the
  // status lines) always show, and on a shorter terminal the top rows give way.
  void Layout();
  int TerminalRow(int pageRow) const;  // from 0, for a page row counted from 1
  void DrawNotice();
  void SetUpColours();
  void DrawCell(int row, int column, const Cell& cell);
  // The active page as text down to its cursor's row, after the full-screen buffer closed.
  void PrintPage();

  VideoMemory& video_;
  int outputFd_;
  int inputFd_ = -1;
  bool ownsInputFd_ = false;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  termios savedModes_{};
  bool haveSavedModes_ = false;
  bool separateScreen_ = false;
  Colours colours_ = Colours::kNone;
  std::array<char32_t, 256> glyphs_{};
  std::array<Cell, VideoMemory::kRows * VideoMemory::kColumns> drawn_{};
  Cursor drawnCursor_{};
  unsigned bellsRung_ = 0;
  bool redrawAll_ = true;
  bool suspended_ = false;
  std::string notice_;
  int firstShownRow_ = 1;  // the page row on the terminal's first row after the notice
  int noticeRows_ = 0;
};

// The keyboard device over the terminal. While the serial line is the operator's
// terminal itself, its keys are the caller's and are left unread for the serial driver.
class TerminalKeyboard : public KeyboardDevice {
 public:
  TerminalKeyboard(NcursesTerminal& terminal, PosixWaiter& waiter);
  ~TerminalKeyboard() override;
  bool Poll(uint16_t& key) override;

  // The serial line's device as the program knows it now (the configuration is read
  // after start-up); checked again whenever its answer changes.
  std::function<std::string()> lineDevice;

 private:
  bool KeysAllowed();
  NcursesTerminal& terminal_;
  PosixWaiter& waiter_;
  bool checked_ = false;
  std::string checkedDevice_;
  bool allowed_ = false;
  bool listening_ = false;
  double emptyAt_ = -1;      // MonotonicSeconds() when the terminal was last found empty
  uint64_t emptyWaits_ = 0;  // the waiter's count of input waits then
};

// True when `path` is the terminal open on `fd`: the same character device, or /dev/tty
// when `fd` is the process's controlling terminal.
bool SameCharacterDevice(const std::string& path, int fd);

}  // namespace ringstay
