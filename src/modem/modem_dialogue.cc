// Modem reset and initialisation before the call-back, and the wait after each dial:
// carrier decides a connection; of the modem's words only VOICE, NO DIAL TONE and
// BUSY change what happens.
#include "modem/modem_dialogue.h"

#include "app/hot_keys.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "phone/number_files.h"
#include "support/delay.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr uint16_t kPacingTicks = 3;  // between the characters of a slow MODEMINIT
// A modem's result is a few dozen characters; a line that never falls silent must not
// keep the wait from reaching its time limit.
constexpr size_t kChunkLimit = 256;

bool Contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

// A person answered: the number is locked out so it is never called again.
[[noreturn]] void VoiceLockout(Program& p) {
  ShowLocal(p.io, std::string("VOICE Connection... Aborting with Lockout.") + kCrLf);
  AppendBadNumber(p.io, p.number);
  AbortLogEntries(p.io, Abort{p.record.callerName() + " at " + p.number.dialNumber,
                              "Voice Connection - " + p.number.chosenNumber});
  EndRun(p.io, ExitCode::kVoiceAnswered, Line::kKeep);
}

// Everything the modem says in one burst: a character per tick until it falls silent.
std::string GatherChunk(Program& p) {
  std::string chunk;
  while (chunk.size() < kChunkLimit && p.port.PeekChar()) {
    chunk += static_cast<char>(p.port.ReceiveChar());
    DelayTicks(p.machine, 1);
  }
  return chunk;
}

}  // namespace

void ResetAndInitModem(Program& p) {
  const Settings& s = p.settings;
  if (s.MODEMRESET != "NOATZ") {
    p.port.SendToModem(s.MODEMRESET);
    DelaySeconds(p.machine, 1);
    p.port.PurgeInput();  // the modem's answer to the reset
  }
  p.io.poll.Poll();
  if (s.SLOWMODEM == "OFF") {
    p.port.SendToModem(s.MODEMINIT);
    DelaySeconds(p.machine, 1);
    p.port.PurgeInput();
    return;
  }
  // Some modems lose characters of a command typed at full speed.
  for (char ch : s.MODEMINIT) {
    p.port.SendToModem(std::string(1, ch));
    DelayTicks(p.machine, kPacingTicks);
    p.io.poll.Poll();
  }
  p.port.PurgeInput();
}

void WaitForConnection(Program& p) {
  const float start = TimerSeconds(p.machine.clock.Ticks());
  p.port.PurgeInput();  // what is left of the dial command's echo
  // One dial is uncounted at most once, however often the modem repeats the words.
  bool dialUncounted = false;
  for (;;) {
    p.io.poll.Poll();
    const float now = TimerSeconds(p.machine.clock.Ticks());
    if (SecondsBetween(start, now) > p.settings.MODEMTIMEOUT) return;
    std::string chunk = GatherChunk(p);
    if (!chunk.empty()) {
      UpperCaseInPlace(chunk);
      ShowLocal(p.io, chunk);
      if (p.settings.badNumberOn && Contains(chunk, "VOICE")) VoiceLockout(p);
      if (Contains(chunk, "NO DIAL TONE") && !dialUncounted) {
        --p.attempts;
        dialUncounted = true;
      }
      if (Contains(chunk, "BUSY")) return;
    }
    if (p.port.CarrierPresent()) {
      p.connected = true;
      p.port.SetCallerOnLine(p.record.baud() != 0);
      DelaySeconds(p.machine, 2);  // lets the caller's modem settle before the greeting
      return;
    }
    p.connected = false;
  }
}

}  // namespace ringstay
