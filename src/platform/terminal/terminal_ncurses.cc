// The ncursesw renderer and keyboard of the operator's terminal.
#define NCURSES_NOMACROS
#include "platform/terminal/terminal_ncurses.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <term.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/terminal/cp437.h"
#include "platform/terminal/terminal_guard.h"
#include "platform/terminal/terminal_keys.h"

namespace ringstay {

namespace {

constexpr int kEscapeDelayMs = 25;  // long enough for a function key's bytes to arrive
// The PC's colour numbers (blue 1, red 4) in curses' order (red 1, blue 4).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

short CursesColour(int pc) {
  return static_cast<short>(kCursesColour[pc & 7] + ((pc & 8) != 0 ? 8 : 0));
}

bool Utf8Codeset() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// ncurses needs the character type of the locale, nothing else: numbers and the rest of
// the program keep the C conventions.
void UseTerminalLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  // A session that set no locale at all runs on a UTF-8 terminal nearly always today.
  if (name != nullptr && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0)) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
}

// The locale's bytes for a glyph; empty when it has none, or when they could be taken
// for control codes (C0, DEL, C1) by the terminal.
std::string Encoded(char32_t glyph) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
  if (length == static_cast<size_t>(-1) || length == 0) return {};
  const bool utf8 = Utf8Codeset();
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x20 || byte == 0x7F) return {};
    if (!utf8 && byte >= 0x80 && byte < 0xA0) return {};
  }
  return std::string(bytes, length);
}

bool HasCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0';
}

// A capability's string without the padding marks ("$<5>") that only ncurses' own
// output routine understands, so that it can be written as it is.
std::string WithoutPadding(const std::string& value) {
  std::string sequence;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
      const size_t end = value.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    sequence += value[i];
  }
  return sequence;
}

// What leaves full-screen mode.
std::string ResetSequence() {
  std::string sequence;
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) {
    if (HasCapability(name)) sequence += WithoutPadding(tigetstr(const_cast<char*>(name)));
  }
  return sequence;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return a >= 0 && b >= 0 && ::isatty(a) && ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev;
}

FILE* OpenStream(int fd, const char* mode) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) return nullptr;
  FILE* stream = ::fdopen(copy, mode);
  if (stream == nullptr) ::close(copy);
  return stream;
}

constexpr int kNeededColumns = VideoMemory::kColumns;
constexpr int kNeededRows = VideoMemory::kRows - 1;  // the page's top row can give way

// The keys that common terminals send for F1 to F10 (xterm and its kin, PuTTY, tmux,
// the VT100's PF1 to PF4), read whatever TERM says: a sysop's F10 must work on a
// terminal that TERM describes wrongly or not at all.
constexpr struct {
  const char* sequence;
  int key;
} kCommonFunctionKeys[] = {
    {"\x1b[11~", KEY_F(1)}, {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)}, {"\x1b[14~", KEY_F(4)},
    {"\x1b[15~", KEY_F(5)}, {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)}, {"\x1b[19~", KEY_F(8)},
    {"\x1b[20~", KEY_F(9)}, {"\x1b[21~", KEY_F(10)}, {"\x1bOP", KEY_F(1)},   {"\x1bOQ", KEY_F(2)},
    {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},
};

// TERM as it may be shown: no control bytes, not overly long.
std::string Shown(const std::string& value) {
  std::string shown = value.substr(0, 40);
  for (char& ch : shown) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte >= 0x7F) ch = '?';
  }
  return shown;
}

enum class Known { kNo, kCannotPlaceCursor, kYes };

// Whether terminfo has a usable description `name`; nothing is sent to the terminal
// and its modes stay as they are.
Known Describes(const std::string& name, int fd) {
  int error = 0;
  if (setupterm(const_cast<char*>(name.c_str()), fd, &error) != OK) return Known::kNo;
  const bool placesCursor = HasCapability("cup");
  del_curterm(cur_term);
  return placesCursor ? Known::kYes : Known::kCannotPlaceCursor;
}

struct Description {
  std::string name;     // empty: none works
  std::string notice;   // which description stands in for TERM
  std::string refusal;  // why none is used
};

Description ChooseDescription(int fd, const std::vector<std::string>& fallbacks) {
  const char* variable = std::getenv("TERM");
  const std::string term = variable != nullptr ? variable : "";
  if (!term.empty()) {
    switch (Describes(term, fd)) {
      case Known::kYes:
        return {term, {}, {}};
      case Known::kCannotPlaceCursor:
        // Such a TERM is usually right (an editor's shell buffer, a printing terminal):
        // ANSI sequences would only garble it.
        return {{},
                {},
                "TERM " + Shown(term) +
                    " cannot place the cursor; the status screen is shown as plain "
                    "text, without keys"};
      case Known::kNo:
        break;
    }
  }
  const std::string what =
      term.empty() ? "TERM is not set" : "TERM " + Shown(term) + " is not known";
  for (const std::string& fallback : fallbacks) {
    if (Describes(fallback, fd) == Known::kYes) {
      return {fallback, what + "; using the " + fallback + " terminal description", {}};
    }
  }
  std::string tried;
  for (const std::string& fallback : fallbacks) tried += (tried.empty() ? "" : ", ") + fallback;
  return {{},
          {},
          what + " and no fallback description (" + tried +
              ") is installed; the status screen is shown as plain text, without keys"};
}

}  // namespace

const std::vector<std::string>& NcursesTerminal::FallbackDescriptions() {
  static const std::vector<std::string> kFallbacks = {"ansi", "vt100"};
  return kFallbacks;
}

std::unique_ptr<NcursesTerminal> NcursesTerminal::Open(VideoMemory& video, int outputFd,
                                                       int inputFd, std::string* refusal,
                                                       const std::vector<std::string>& fallbacks) {
  std::string unused;
  std::string& why = refusal != nullptr ? *refusal : unused;
  why.clear();
  if (!::isatty(outputFd)) return nullptr;
  // A size of 0 x 0 is one the terminal does not tell; terminfo's then holds.
  winsize size{};
  if (::ioctl(outputFd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col < kNeededColumns || size.ws_row < kNeededRows)) {
    why = "the status screen needs " + std::to_string(kNeededColumns) + " x " +
          std::to_string(kNeededRows) + "; this terminal is " + std::to_string(size.ws_col) +
          " x " + std::to_string(size.ws_row);
    return nullptr;
  }
  const Description description = ChooseDescription(outputFd, fallbacks);
  if (description.name.empty()) {
    why = description.refusal;
    return nullptr;
  }
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  std::unique_ptr<NcursesTerminal> terminal(new NcursesTerminal(video, outputFd));
  terminal->notice_ = description.notice;
  if (!terminal->Start(inputFd, description.name)) {
    terminal.reset();
    std::setlocale(LC_CTYPE, locale.c_str());
    why =
        "the terminal could not be set up; the status screen is shown as plain text, without keys";
    return nullptr;
  }
  return terminal;
}

NcursesTerminal::NcursesTerminal(VideoMemory& video, int outputFd)
    : video_(video), outputFd_(outputFd) {}

bool NcursesTerminal::Start(int inputFd, const std::string& description) {
  if (::tcgetattr(outputFd_, &savedModes_) != 0) return false;
  haveSavedModes_ = true;
  UseTerminalLocale();
  // Keys come from the terminal that shows the screen, never from another one that
  // standard input may be (the caller's line, say).
  if (SameTerminal(inputFd, outputFd_)) {
    inputFd_ = inputFd;
  } else if (::tcgetsid(outputFd_) == ::getsid(0)) {
    inputFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownsInputFd_ = inputFd_ >= 0;
  }
  out_ = OpenStream(outputFd_, "w");
  in_ = inputFd_ >= 0 ? OpenStream(inputFd_, "r") : std::fopen("/dev/null", "re");
  if (out_ == nullptr || in_ == nullptr) return false;

  screen_ = newterm(description.c_str(), out_, in_);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  if (!HasCapability("cup")) {  // a terminal that cannot place the cursor cannot show a page
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    return false;
  }
  separateScreen_ = HasCapability("smcup") && HasCapability("rmcup");
  SetUpColours();
  cbreak();  // keeps Ctrl-C as SIGINT: the operator's way to stop the run
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  for (const auto& common : kCommonFunctionKeys) {
    // A sequence the description has already is left as it means there.
    if (key_defined(common.sequence) == 0) define_key(common.sequence, common.key);
  }
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  // Flow control off: a stray Ctrl-S must not stop the program inside a screen write.
  termios modes{};
  if (::tcgetattr(fileno(out_), &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    ::tcsetattr(fileno(out_), TCSANOW, &modes);
  }
  def_prog_mode();

  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = Cp437ToUnicode(static_cast<uint8_t>(byte));
    if (glyph == 0) glyph = U' ';
    const bool drawable = !Encoded(glyph).empty() && ::wcwidth(static_cast<wchar_t>(glyph)) == 1;
    glyphs_[byte] = drawable ? glyph : U'?';
  }
  ArmTerminalGuard(outputFd_, savedModes_, ResetSequence());
  Layout();
  redrawAll_ = true;
  return true;
}

void NcursesTerminal::Layout() {
  noticeRows_ = notice_.empty() ? 0 : 1;
  const int shown = std::clamp(LINES - noticeRows_, 1, VideoMemory::kRows);
  firstShownRow_ = VideoMemory::kRows - shown + 1;
}

int NcursesTerminal::TerminalRow(int pageRow) const {
  const int row = std::clamp(pageRow, firstShownRow_, VideoMemory::kRows);
  return noticeRows_ + row - firstShownRow_;
}

void NcursesTerminal::DrawNotice() {
  if (noticeRows_ == 0) return;
  std::string line = notice_.substr(0, static_cast<size_t>(std::max(COLS, 0)));
  line.resize(static_cast<size_t>(std::max(COLS, 0)), ' ');
  wattrset(stdscr, A_REVERSE);
  mvwaddnstr(stdscr, 0, 0, line.c_str(), static_cast<int>(line.size()));
  wattrset(stdscr, A_NORMAL);
}

NcursesTerminal::~NcursesTerminal() {
  if (screen_ != nullptr) {
    if (!suspended_) {
      Refresh();
      endwin();
      if (separateScreen_) PrintPage();
    }
    delscreen(screen_);
  }
  if (out_ != nullptr) std::fclose(out_);
  if (in_ != nullptr) std::fclose(in_);
  if (ownsInputFd_) ::close(inputFd_);
  if (haveSavedModes_) ::tcsetattr(outputFd_, TCSANOW, &savedModes_);
  DisarmTerminalGuard();
}

void NcursesTerminal::SetUpColours() {
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS > 8 * 16) {
    colours_ = Colours::kSixteen;
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 16; ++foreground) {
        init_pair(static_cast<short>(1 + background * 16 + foreground), CursesColour(foreground),
                  CursesColour(background));
      }
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    // Eight colours give 64 pairs, 0 to 63, and pair 0 is fixed as grey on black: the
    // numbering puts that combination there.
    colours_ = Colours::kEight;
    for (int background = 0; background < 8; ++background) {
      for (int foreground = 0; foreground < 8; ++foreground) {
        const int pair = background * 8 + (7 - foreground);
        if (pair != 0) {
          init_pair(static_cast<short>(pair), CursesColour(foreground), CursesColour(background));
        }
      }
    }
  }
}

void NcursesTerminal::DrawCell(int row, int column, const Cell& cell) {
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  switch (colours_) {
    case Colours::kSixteen:
      pair = static_cast<short>(1 + background * 16 + foreground);
      break;
    case Colours::kEight:
      pair = static_cast<short>(background * 8 + (7 - (foreground & 7)));
      if ((foreground & 8) != 0) attributes |= A_BOLD;
      break;
    case Colours::kNone:
      if ((foreground & 8) != 0) attributes |= A_BOLD;
      if (background != 0) attributes |= A_REVERSE;
      break;
  }
  if ((cell.attribute & 0x80) != 0) attributes |= A_BLINK;
  const wchar_t text[2] = {static_cast<wchar_t>(glyphs_[cell.character]), L'\0'};
  cchar_t drawn{};
  setcchar(&drawn, text, attributes, pair, nullptr);
  mvwadd_wch(stdscr, TerminalRow(row), column - 1, &drawn);
}

void NcursesTerminal::Refresh() {
  if (screen_ == nullptr || suspended_) return;
  const int page = video_.activePage;
  bool changed = redrawAll_;
  if (redrawAll_) {
    clearok(curscr, TRUE);
    werase(stdscr);
    DrawNotice();
  }
  for (int row = firstShownRow_; row <= VideoMemory::kRows; ++row) {
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      const Cell& cell = video_.At(page, row, column);
      Cell& shown = drawn_[(row - 1) * VideoMemory::kColumns + (column - 1)];
      if (redrawAll_ || cell.character != shown.character || cell.attribute != shown.attribute) {
        DrawCell(row, column, cell);
        shown = cell;
        changed = true;
      }
    }
  }
  const Cursor& cursor = video_.CursorOf(page);
  if (redrawAll_ || cursor.visible != drawnCursor_.visible) curs_set(cursor.visible ? 1 : 0);
  if (changed || cursor.row != drawnCursor_.row || cursor.column != drawnCursor_.column) {
    wmove(stdscr, TerminalRow(cursor.row), std::clamp(cursor.column, 1, VideoMemory::kColumns) - 1);
    wrefresh(stdscr);
  }
  drawnCursor_ = cursor;
  if (video_.bells != bellsRung_) {
    bellsRung_ = video_.bells;
    beep();
  }
  redrawAll_ = false;
}

bool NcursesTerminal::ReadKey(uint16_t& key) {
  if (screen_ == nullptr || suspended_ || inputFd_ < 0) return false;
  for (;;) {
    wint_t code = 0;
    const int status = wget_wch(stdscr, &code);
    if (status == ERR) return false;
    const bool isKeyCode = status == KEY_CODE_YES;
    if (isKeyCode && code == KEY_RESIZE) {
      Layout();
      redrawAll_ = true;
      continue;
    }
    if (const auto keystroke = BiosKeystroke(isKeyCode, static_cast<uint32_t>(code))) {
      key = *keystroke;
      return true;
    }
  }
}

void NcursesTerminal::Suspend() {
  if (screen_ == nullptr || suspended_) return;
  Refresh();
  def_prog_mode();
  endwin();
  suspended_ = true;
  // The other program starts where the page's cursor is, as it would on the PC; endwin
  // has left the terminal's cursor in the bottom row.
  if (separateScreen_) {
    PrintPage();
  } else {
    const Cursor& cursor = video_.CursorOf(video_.activePage);
    const char* move = tiparm(tigetstr(const_cast<char*>("cup")), TerminalRow(cursor.row),
                              std::clamp(cursor.column, 1, VideoMemory::kColumns) - 1);
    if (move != nullptr) WriteAll(outputFd_, WithoutPadding(move));
  }
}

void NcursesTerminal::Resume() {
  if (screen_ == nullptr || !suspended_) return;
  suspended_ = false;
  reset_prog_mode();
  redrawAll_ = true;
  Refresh();
}

void NcursesTerminal::PrintPage() {
  const int page = video_.activePage;
  // Blank rows above the cursor are printed too, so that what follows starts in its row.
  const int cursorRow = std::clamp(video_.CursorOf(page).row, 1, VideoMemory::kRows);
  std::string text = notice_.empty() ? std::string() : notice_ + "\r\n";
  std::string pendingLines;
  for (int row = 1; row <= VideoMemory::kRows; ++row) {
    std::string line;
    for (int column = 1; column <= VideoMemory::kColumns; ++column) {
      line += Encoded(glyphs_[video_.At(page, row, column).character]);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    pendingLines += line + "\r\n";
    if (!line.empty() || row < cursorRow) {
      text += pendingLines;
      pendingLines.clear();
    }
  }
  WriteAll(outputFd_, text);
}

TerminalKeyboard::TerminalKeyboard(NcursesTerminal& terminal, PosixWaiter& waiter)
    : terminal_(terminal), waiter_(waiter) {
  KeysAllowed();
}

TerminalKeyboard::~TerminalKeyboard() {
  if (listening_) waiter_.RemoveInput(terminal_.inputFd());
}

bool TerminalKeyboard::Poll(uint16_t& key) {
  if (!KeysAllowed()) return false;
  // The program looks for a hot key before every character it sends; a terminal found
  // empty is asked again after a wait for input or a tick, so a key is still seen
  // within a tick without a system call a character.
  const double now = MonotonicSeconds();
  if (emptyAt_ >= 0 && now - emptyAt_ < kSecondsPerTick && waiter_.inputWaits() == emptyWaits_) {
    return false;
  }
  if (terminal_.ReadKey(key)) {
    emptyAt_ = -1;
    return true;
  }
  emptyAt_ = now;
  emptyWaits_ = waiter_.inputWaits();
  return false;
}

bool TerminalKeyboard::KeysAllowed() {
  std::string device = lineDevice ? lineDevice() : std::string();
  if (checked_ && device == checkedDevice_) return allowed_;
  checked_ = true;
  const int fd = terminal_.inputFd();
  allowed_ = fd >= 0 && !SameCharacterDevice(device, fd);
  checkedDevice_ = std::move(device);
  // Unread keys keep the terminal readable: a wait must not listen to it meanwhile.
  if (allowed_ && !listening_) waiter_.AddInput(fd);
  if (!allowed_ && listening_) waiter_.RemoveInput(fd);
  listening_ = allowed_;
  return allowed_;
}

bool SameCharacterDevice(const std::string& path, int fd) {
  if (fd < 0 || path.empty()) return false;
  struct stat named {};
  struct stat open {};
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0) return false;
  if (!S_ISCHR(named.st_mode) || !S_ISCHR(open.st_mode)) return false;
  if (named.st_rdev == open.st_rdev) return true;
  if (named.st_rdev == makedev(5, 0)) return ::tcgetsid(fd) == ::getsid(0);
  return false;
}

}  // namespace ringstay
