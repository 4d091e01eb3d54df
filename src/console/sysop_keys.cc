// The sysop's hot keys: F1 chat, F2 shell, F10 twit, the screen save and restore the
// chat and the shell share, and the start-up search for the command processor.
#include "console/sysop_keys.h"

#include "app/hot_keys.h"
#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_window.h"
#include "log/log_writer.h"
#include "support/local_console.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr size_t kEnvironmentStrings = 100;  // the most the search looks at
constexpr uint32_t kOneSecond = 18;          // ticks

// Marks a chat or shell as running for its whole length, so that hot keys pressed
// meanwhile wait for the next polling point after it, whoever called it.
class HotKeyGuard {
 public:
  explicit HotKeyGuard(Program& p) : p_(p), outer_(p.inHotKey) { p_.inHotKey = true; }
  ~HotKeyGuard() { p_.inHotKey = outer_; }
  HotKeyGuard(const HotKeyGuard&) = delete;
  HotKeyGuard& operator=(const HotKeyGuard&) = delete;

 private:
  Program& p_;
  bool outer_;
};

// Page 1 for a chat or shell: shown, cleared, its console on the whole page.
void SwitchToSparePage(Program& p) {
  Screen& screen = p.machine.screen;
  screen.SetActivePage(1);
  screen.ClearActivePage();
  screen.SetTextWindow(1, VideoMemory::kRows);
}

// A second at the local keyboard; a key cuts it short and stays for whoever reads next.
void PauseOneSecondOrKey(Program& p) {
  Machine& m = p.machine;
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < kOneSecond && !m.keyboard.KeyWaiting()) {
    m.waiter.Pause();
  }
}

// The chat's key from the sysop, else from the caller; false when neither typed one.
bool NextChatKey(Program& p, uint8_t& key) {
  if (const std::optional<uint8_t> local = p.port.PollLocalKey()) {
    key = *local;
    return true;
  }
  if (!p.port.PeekChar()) return false;
  key = p.port.ReceiveChar();
  return true;
}

void RunChat(Program& p) {
  SaveScreenState(p);
  SwitchToSparePage(p);
  ShowLocal(p.io, std::string(kCrLf) + "Press <ESC> to exit chat mode!" + kCrLf);
  SendToCaller(p.io, std::string(kCrLf) + "Here's " + p.settings.SYSOPNAME + kCrLf);
  p.port.WaitOutputSent();
  for (;;) {
    // Only a stop asked for by the BBS is taken here; hot keys wait for the chat's end.
    p.io.poll.Poll();
    CheckCarrier(p.io);
    uint8_t key = 0;
    if (!NextChatKey(p, key)) continue;
    p.port.SendToModem(std::string(1, static_cast<char>(key)));
    ShowLocal(p.io,
              key == kCarriageReturn ? std::string(kCrLf) : std::string(1, static_cast<char>(key)));
    if (key == kEscape) break;
  }
  FlushKeyboard(p.machine);
  SendToCaller(p.io, std::string(1, kFormFeed) + kCrLf + kCrLf +
                         "Returning you to Ringstay - Hit <ENTER> to continue!" + kCrLf);
  p.port.WaitOutputSent();
  RestoreScreen(p);
}

void RunShell(Program& p) {
  SaveScreenState(p);
  SwitchToSparePage(p);
  Screen& screen = p.machine.screen;
  // Written through the console whatever DISPLAY says: the spare page is the shell's.
  const std::string hint = std::string("Type  EXIT") + static_cast<char>(17) +
                           static_cast<char>(190) + "  to return to Ringstay!";
  for (char ch : "\n" + hint + "\n\n") screen.ConsoleWrite(static_cast<uint8_t>(ch));
  // On DOS the shell service started COMMAND.COM with "/C" and the found path, so that
  // a second, interactive processor ran inside the first. Here the platform starts the
  // operator's command processor itself as the interactive shell, so there is no outer
  // processor to hand the path to: it is passed as the program to run.
  // The path is held in capitals; a DOS-style lookup finds "/BIN/BASH" as /bin/bash.
  const bool absolute = !p.commandProcessor.empty() && p.commandProcessor[0] == '/';
  const std::string program =
      absolute ? p.machine.files.HostPath(p.commandProcessor) : p.commandProcessor;
  const std::string failure = p.machine.shell.Run(program, "");
  FlushKeyboard(p.machine);
  RestoreScreen(p);
  if (!failure.empty()) {
    ShowLocal(p.io, std::string(kCrLf) + "Cannot start the command processor: " + failure + kCrLf);
  }
}

}  // namespace

void FindCommandProcessor(Program& p) {
  p.commandProcessor.clear();
  const std::vector<std::string> strings = p.machine.environment.Strings();
  for (size_t i = 0; i < strings.size() && i < kEnvironmentStrings; ++i) {
    const std::string entry = UpperCased(strings[i]);
    // Any name that begins with the seven letters counts.
    if (entry.compare(0, 7, "COMSPEC") != 0) continue;
    p.commandProcessor = WithoutChar(WithoutChar(entry.substr(7), ' '), '=');
    return;
  }
}

void SysopChat(Program& p) {
  HotKeyGuard guard(p);
  if (p.record.baud() == 0) {
    ShowLocal(p.io, std::string(kCrLf) + "Talking to yourself again??" + kCrLf);
    PauseOneSecondOrKey(p);
    return;
  }
  // The chat watches the carrier, and while the call-back is dialled there is none by
  // design: the dialling goes on, and the sysop can try again once the caller answers.
  if (p.callerReleased && !p.connected) {
    ShowLocal(p.io,
              std::string(kCrLf) + "No caller on line: chat after the call-back connects." + kCrLf);
    return;
  }
  RunChat(p);
}

void DosShell(Program& p) {
  HotKeyGuard guard(p);
  // The terminal a door runs on may be the caller's own connection, so a shell on this
  // machine is opened only where the configuration asks for it.
  if (p.settings.DOSSHELL != "YES") {
    ShowLocal(p.io, std::string(kCrLf) + "DOS shell is not enabled (DOSSHELL YES)." + kCrLf);
    return;
  }
  RunShell(p);
}

void Twit(Program& p) {
  // The run never resumes: no other hot key may break in.
  p.inHotKey = true;
  if (p.settings.direct()) {
    ClearTextWindow(p.io);
  } else {
    p.machine.screen.ClearActivePage();
  }
  SendToCaller(p.io, std::string(kCrLf) + p.settings.TWITLINE + kCrLf);
  ShowLocal(p.io, std::string(kCrLf) + kCrLf + "TWITTING this user . . .");
  p.record.setSecurityLevel(0);
  SaveCallerRecord(p.io, p.record);
  p.log.Write(LogEntry{'!', "Twitted User ", true});
  EndRun(p.io, ExitCode::kTwitted, Line::kHangUp);
}

void SaveScreenState(Program& p) {
  if (p.settings.direct()) p.savedCursor = p.machine.screen.video.CursorOf(0);
}

void RestoreScreen(Program& p) {
  Screen& screen = p.machine.screen;
  screen.SetActivePage(0);
  SetTextWindow(p.io);
  if (p.settings.direct()) {
    Cursor& cursor = screen.cursor();
    cursor.row = p.savedCursor.row;
    cursor.column = p.savedCursor.column;
    cursor.visible = true;
  } else {
    screen.ClearActivePage();
    DrawStatusScreen(p);
    ShowStatusLines(p);
  }
  RestartInputClock(p.io);
}

}  // namespace ringstay
