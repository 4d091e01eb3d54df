// ReadLine and the carrier watch.
#include "io/caller_input.h"

#include <optional>

#include "app/hot_keys.h"
#include "app/run_end.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "log/log_writer.h"
#include "modem/outcome.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr size_t kLineLimit = 16;

float TimerNow(Program& p) { return TimerSeconds(p.machine.clock.Ticks()); }

// Once the validated caller's upgrade is on file, a caller who goes or stops answering
// (at "Hit Any Key...") still ends the run as validated: otherwise the upgraded caller
// would have no directory record, and the number could validate another account.
void CompleteSavedValidation(Program& p) {
  if (p.validated && p.recordSaved) RecordOutcome(p);
}

[[noreturn]] void EndForInactivity(Program& p) {
  CompleteSavedValidation(p);
  p.log.Write(LogEntry{' ', "Inactivity - ", true});
  p.port.HangUp();
  p.port.Close();
  ExitRun(p, 8);
}

// What the screen shows of a key: the key itself, or a star for each of its bytes while
// the password is read (a backspace still moves back).
std::string Shown(const std::string& key, Echo echo) {
  if (echo == Echo::kMasked && key != std::string(1, static_cast<char>(kBackspace))) {
    return std::string(key.size(), '*');
  }
  return key;
}

// One pass of the input loop: the key read, or empty when none was waiting.
std::string NextKey(Program& p, Echo echo) {
  PollHotKeys(p);
  if (p.record.baud() == 0) {
    Keyboard& keyboard = p.machine.keyboard;
    if (!keyboard.KeyWaiting()) return {};
    const uint16_t stroke = keyboard.ReadKey();
    std::string key;
    if ((stroke & 0xFF) == 0) {
      key = std::string(1, '\0') + static_cast<char>(stroke >> 8);
    } else {
      key = std::string(1, static_cast<char>(stroke & 0xFF));
    }
    ShowLocal(p, Shown(key, echo));
    return key;
  }
  CheckCarrier(p);
  if (SecondsBetween(p.inputStartTime, TimerNow(p)) >= p.settings.USERTIMEOUT) {
    EndForInactivity(p);
  }
  uint8_t ch = 0;
  if (const std::optional<uint8_t> local = p.port.PollLocalKey()) {
    ch = *local;
  } else if (p.port.PeekChar()) {
    // The carrier may have gone with the bytes that just arrived (the modem's own "NO
    // CARRIER"): they are not the caller's answer.
    CheckCarrier(p);
    ch = p.port.ReceiveChar();
  } else {
    return {};
  }
  const std::string key(1, static_cast<char>(ch));
  const std::string shown = Shown(key, echo);
  ShowLocal(p, shown);
  p.port.TransmitChar(static_cast<uint8_t>(shown[0]));  // a refused echo is not retried
  return key;
}

void StartInput(Program& p) {
  RestartInputClock(p);
  p.port.PurgeInput();
}

}  // namespace

void RestartInputClock(Program& p) { p.inputStartTime = TimerNow(p); }

std::string ReadLine(Program& p, Echo echo) {
  StartInput(p);
  std::string line;
  for (;;) {
    const std::string key = NextKey(p, echo);
    if (key.empty()) continue;
    if (key.size() == 1 && static_cast<uint8_t>(key[0]) == kBackspace) {
      if (!line.empty()) line.pop_back();
    } else {
      line += key;
    }
    // A two-byte local key could step past 16; the line never grows beyond it.
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    if (key == std::string(1, kCarriageReturn) || line.size() == kLineLimit) {
      UpperCaseInPlace(line);
      return line;
    }
  }
}

void WaitForAnyKey(Program& p) {
  StartInput(p);
  while (NextKey(p, Echo::kPlain).empty()) {
  }
}

void CheckCarrier(Program& p) {
  if (p.record.baud() == 0) return;
  if (p.port.CarrierPresent()) return;
  CompleteSavedValidation(p);
  ShowLocal(p, "Carrier Lost... Aborting.");
  p.log.Write(LogEntry{'!', "Lost Carrier ", true});
  p.port.HangUp();
  p.port.Close();
  ExitRun(p, 9);
}

}  // namespace ringstay
