// The sysop's hot keys: F1 chat, F2 shell, F10 twit, the screen save and restore the
// chat and the shell share, and the start-up search for the command processor.
#include "console/sysop_keys.h"

#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/caller_record_file.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_window.h"
#include "support/delay.h"
#include "support/local_console.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr size_t kEnvironmentStrings = 100;  // the most the search looks at

// Marks a chat or shell as running for its whole length, so that hot keys pressed
// meanwhile wait for the next polling point after it, whoever called it.
class HotKeyGuard {
 public:
  explicit HotKeyGuard(ConsoleState& console) : console_(console), outer_(console.inHotKey) {
    console_.inHotKey = true;
  }
  ~HotKeyGuard() { console_.inHotKey = outer_; }
  HotKeyGuard(const HotKeyGuard&) = delete;
  HotKeyGuard& operator=(const HotKeyGuard&) = delete;

 private:
  ConsoleState& console_;
  bool outer_;
};

// Page 1 for a chat or shell: shown, cleared, its console on the whole page.
void SwitchToSparePage(Spine& io) {
  Screen& screen = io.machine.screen;
  screen.SetActivePage(1);
  screen.ClearActivePage();
  screen.SetTextWindow(1, VideoMemory::kRows);
}

// A second at the local keyboard; a key cuts it short and stays for whoever reads next.
void PauseOneSecondOrKey(Spine& io) {
  Machine& m = io.machine;
  WaitTicks(m, kPauseTicksPerSecond, [&m] { return m.keyboard.KeyWaiting(); });
}

// The chat's key from the sysop, else from the caller; false when neither typed one.
bool NextChatKey(Spine& io, uint8_t& key) {
  if (const std::optional<uint8_t> local = io.port.PollLocalKey()) {
    key = *local;
    return true;
  }
  if (!io.port.PeekChar()) return false;
  key = io.port.ReceiveChar();
  CheckModemWords(io, key);
  return true;
}

void RunChat(Spine& io, ConsoleState& console) {
  SaveScreenState(io, console);
  SwitchToSparePage(io);
  ShowLocal(io, std::string(kCrLf) + "Press <ESC> to exit chat mode!" + kCrLf);
  SendAndDrain(io, std::string(kCrLf) + "Here's " + io.settings.SYSOPNAME + kCrLf);
  for (;;) {
    // Only a stop asked for by the BBS is taken here; hot keys wait for the chat's end.
    io.poll.Poll();
    CheckCarrier(io);
    uint8_t key = 0;
    if (!NextChatKey(io, key)) continue;
    io.port.SendToModem(std::string(1, static_cast<char>(key)));
    ShowLocal(io,
              key == kCarriageReturn ? std::string(kCrLf) : std::string(1, static_cast<char>(key)));
    if (key == kEscape) break;
  }
  FlushKeyboard(io.machine);
  SendAndDrain(io, std::string(1, kFormFeed) + kCrLf + kCrLf +
                       "Returning you to Ringstay - Hit <ENTER> to continue!" + kCrLf);
  RestoreScreen(io, console);
}

void RunShell(Spine& io, ConsoleState& console, const std::string& commandProcessor) {
  SaveScreenState(io, console);
  SwitchToSparePage(io);
  Screen& screen = io.machine.screen;
  // Written through the console whatever DISPLAY says: the spare page is the shell's.
  const std::string hint = std::string("Type  EXIT") + static_cast<char>(17) +
                           static_cast<char>(190) + "  to return to Ringstay!";
  for (char ch : "\n" + hint + "\n\n") screen.ConsoleWrite(static_cast<uint8_t>(ch));
  // On DOS the shell service started COMMAND.COM with "/C" and the found path, so that
  // a second, interactive processor ran inside the first. Here the platform starts the
  // operator's command processor itself as the interactive shell, so there is no outer
  // processor to hand the path to: it is passed as the program to run.
  // The path is held in capitals; a DOS-style lookup finds "/BIN/BASH" as /bin/bash.
  const bool absolute = !commandProcessor.empty() && commandProcessor[0] == '/';
  const std::string program =
      absolute ? io.machine.files.HostPath(commandProcessor) : commandProcessor;
  const std::string failure = io.machine.shell.Run(program, "");
  FlushKeyboard(io.machine);
  RestoreScreen(io, console);
  if (!failure.empty()) {
    ShowLocal(io, std::string(kCrLf) + "Cannot start the command processor: " + failure + kCrLf);
  }
}

}  // namespace

std::string FindCommandProcessor(const Environment& environment) {
  const std::vector<std::string> strings = environment.Strings();
  for (size_t i = 0; i < strings.size() && i < kEnvironmentStrings; ++i) {
    const std::string entry = UpperCased(strings[i]);
    // Any name that begins with the seven letters counts.
    if (entry.compare(0, 7, "COMSPEC") != 0) continue;
    return WithoutChar(WithoutChar(entry.substr(7), ' '), '=');
  }
  return {};
}

void SysopChat(Spine& io, ConsoleState& console) {
  HotKeyGuard guard(console);
  if (io.localMode()) {
    ShowLocal(io, std::string(kCrLf) + "Talking to yourself again??" + kCrLf);
    PauseOneSecondOrKey(io);
    return;
  }
  // The chat watches the carrier, and while the call-back is dialled there is none by
  // design: the dialling goes on, and the sysop can try again once the caller answers.
  if (!io.port.callerOnLine()) {
    ShowLocal(io,
              std::string(kCrLf) + "No caller on line: chat after the call-back connects." + kCrLf);
    return;
  }
  RunChat(io, console);
}

void DosShell(Spine& io, ConsoleState& console, const std::string& commandProcessor) {
  HotKeyGuard guard(console);
  // The terminal a door runs on may be the caller's own connection, so a shell on this
  // machine is opened only where the configuration asks for it.
  if (io.settings.DOSSHELL != DosShell::kYes) {
    ShowLocal(io, std::string(kCrLf) + "DOS shell is not enabled (DOSSHELL YES)." + kCrLf);
    return;
  }
  RunShell(io, console, commandProcessor);
}

void Twit(Spine& io, ConsoleState& console, CallerRecord& record) {
  // The run never resumes: no other hot key may break in.
  console.inHotKey = true;
  if (io.settings.direct()) {
    ClearTextWindow(io);
  } else {
    io.machine.screen.ClearActivePage();
  }
  SendToCaller(io, std::string(kCrLf) + io.settings.TWITLINE + kCrLf);
  ShowLocal(io, std::string(kCrLf) + kCrLf + "TWITTING this user . . .");
  record.setSecurityLevel(0);
  SaveCallerRecord(io, record);
  io.log.Write(LogEntry{'!', "Twitted User ", true});
  EndRun(io, ExitCode::kTwitted, Line::kHangUp);
}

void SaveScreenState(Spine& io, ConsoleState& console) {
  if (io.settings.direct()) console.savedCursor = io.machine.screen.video.CursorOf(0);
}

void RestoreScreen(Spine& io, ConsoleState& console) {
  Screen& screen = io.machine.screen;
  screen.SetActivePage(0);
  SetTextWindow(io);
  if (io.settings.direct()) {
    Cursor& cursor = screen.cursor();
    cursor.row = console.savedCursor.row;
    cursor.column = console.savedCursor.column;
    cursor.visible = true;
  } else {
    screen.ClearActivePage();
    DrawStatusScreen(io, console);
    ShowStatusLines(io, console);
  }
  RestartInputClock(io);
}

}  // namespace ringstay
