// The status screen: with DISPLAY "DIRECT" a banner window, the text window and two
// status lines drawn into video memory; otherwise the same texts shown as lines.
#include "console/status_screen.h"

#include "console/window_drawing.h"
#include "io/local_output.h"
#include "io/text_window.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr char kStatusLabel[] = "Upd: S T F P L ";
constexpr char kHotKeyHint[] = " <F1>Chat <F2>DOS <F10>Twit  ";
// The hint with the key that opens no shell blanked, so that nothing else moves.
constexpr char kHotKeyHintWithoutShell[] = " <F1>Chat         <F10>Twit  ";
constexpr size_t kMarkFieldSize = 15;
constexpr size_t kLabelColumn = 64;                 // where the label and the marks start
constexpr size_t kLeftPartSize = kLabelColumn - 1;  // what stands before them
constexpr int kPhoneColumn = 42;
constexpr char kFullMark = static_cast<char>(254);

uint8_t StatusAttribute(const Settings& s) { return MakeTextAttribute(s.FOREGROUND, s.BACKGROUND); }

std::string PaddedTo(std::string text, size_t size) {
  if (text.size() < size) text.append(size - text.size(), ' ');
  return text;
}

// The rate with the blank a number that is not negative gets.
std::string RateText(int32_t rate) {
  return rate < 0 ? std::to_string(rate) : " " + std::to_string(rate);
}

char EditMark(const Settings& s) {
  if (!s.EDITPHONE.empty() && (s.EDITPHONE[0] == '1' || s.EDITPHONE[0] == '2')) {
    return s.EDITPHONE[0];
  }
  // Editing stays on after a later EDITPHONE line switched nothing off; its kind shows.
  return s.editing == Editing::kPermanent ? '2' : '1';
}

}  // namespace

std::string ComposeMarkField(const Settings& settings) {
  std::string field(kMarkFieldSize, ' ');
  // Positions count from 1, each under its letter of the label.
  auto mark = [&field](size_t position, char ch) { field[position - 1] = ch; };
  if (settings.secLevelGiven) {
    mark(2, kFullMark);
    mark(6, kFullMark);
  }
  if (settings.timeLimitGiven) mark(8, kFullMark);
  if (settings.anyFlagGiven) mark(10, kFullMark);
  if (settings.editing != Editing::kOff) mark(12, EditMark(settings));
  if (settings.LONGDISTANCE == LongDistance::kLdCall) mark(14, kFullMark);
  if (settings.ldHoursGiven) mark(14, 's');
  return field;
}

std::string StatusLine1(const CallerRecord& record) {
  std::string name = record.callerName();
  std::string location = record.location();
  // Name part, location part and one blank must leave the label at its column: the
  // location gives way first, then the name.
  constexpr size_t kRoom = kLeftPartSize - 6;  // blanks around and between the two
  if (name.size() + location.size() > kRoom) {
    if (name.size() > kRoom) name.resize(kRoom);
    location.resize(kRoom - name.size());
  }
  return PaddedTo(" " + name + "  " + location + "  " + " ", kLeftPartSize) + kStatusLabel;
}

std::string StatusLine2(const CallerRecord& record, const std::string& markField, bool shellOn) {
  const std::string rate = " B:" + RateText(record.rateShown()) + "  ";
  const char* hint = shellOn ? kHotKeyHint : kHotKeyHintWithoutShell;
  return PaddedTo(hint + rate, kLeftPartSize) + PaddedTo(markField, kMarkFieldSize);
}

void DrawStatusScreen(Spine& io, ConsoleState& console) {
  Screen& screen = io.machine.screen;
  const Settings& s = io.settings;
  screen.ClearActivePage();
  console.bannerLine1 =
      std::string(" Ringstay; ") + kVersionText + "- automatic call-back validation";
  console.bannerLine2 = " RemoteAccess Version door: reads and updates EXITINFO.BBS";
  io.log.ComposeHeader();
  if (s.direct()) {
    DrawWindow(screen.video, 2, 2, 78, 3, "", s.WINDOWFRAME, 0, s.WINDOWFOREGROUND,
               s.WINDOWBACKGROUND, 0);
    WriteVideoText(screen.video, console.bannerLine1, 2, 2, StatusAttribute(s), 0);
    WriteVideoText(screen.video, console.bannerLine2, 3, 2, StatusAttribute(s), 0);
    // What is shown before the window is first cleared (why the port cannot be opened)
    // goes into the window, not over the banner.
    screen.cursor().row = kTextWindowTop;
    screen.cursor().column = 1;
  } else {
    ShowLocal(io, console.bannerLine1 + " " + kCrLf);
    ShowLocal(io, console.bannerLine2 + " " + kCrLf);
  }
  SetTextWindow(io);
}

void ShowStatusLines(Spine& io, ConsoleState& console) {
  // Marks are only ever added: one that the run's settings no longer give (LDCALL after
  // the hours turned it to NOLDCALL) stays when the lines are shown again.
  console.markField = PaddedTo(console.markField, kMarkFieldSize).substr(0, kMarkFieldSize);
  const std::string fresh = ComposeMarkField(io.settings);
  for (size_t i = 0; i < kMarkFieldSize; ++i) {
    if (fresh[i] != ' ') console.markField[i] = fresh[i];
  }
  const std::string line1 = StatusLine1(io.record);
  const std::string line2 =
      StatusLine2(io.record, console.markField, io.settings.DOSSHELL == DosShell::kYes);
  if (io.settings.direct()) {
    VideoMemory& video = io.machine.screen.video;
    WriteVideoText(video, line1, 24, 1, StatusAttribute(io.settings), 0);
    WriteVideoText(video, line2, 25, 1, StatusAttribute(io.settings), 0);
  } else {
    const std::string rule(80, '-');
    ShowLocal(io, rule);  // a full line: the cursor is on the next row already
    ShowLocal(io, line1 + kCrLf);
    ShowLocal(io, line2 + kCrLf);
    ShowLocal(io, rule + kCrLf);
  }
}

void ShowStatusPhone(Spine& io, const std::string& number) {
  if (!io.settings.direct()) return;
  // The field ends before the marks, so a long number cannot cover them.
  const std::string field = ("Phone:" + number).substr(0, kLabelColumn - kPhoneColumn);
  WriteVideoText(io.machine.screen.video, field, 25, kPhoneColumn, StatusAttribute(io.settings), 0);
}

}  // namespace ringstay
