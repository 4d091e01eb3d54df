// Modem reset and initialisation before the call-back, and the wait after each dial:
// carrier decides a connection; of the modem's words only VOICE, NO DIAL TONE and
// BUSY change what happens.
#include "modem/modem_dialogue.h"

#include "io/caller_input.h"
#include "io/local_output.h"
#include "io/port.h"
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

// Everything the modem says in one burst: a character per tick until it falls silent.
std::string GatherChunk(Spine& io) {
  std::string chunk;
  while (chunk.size() < kChunkLimit && io.port.PeekChar()) {
    chunk += static_cast<char>(io.port.ReceiveChar());
    DelayTicks(io.machine, 1);
  }
  return chunk;
}

}  // namespace

void ResetAndInitModem(Spine& io) {
  const Settings& s = io.settings;
  if (s.MODEMRESET != "NOATZ") {
    io.port.SendToModem(s.MODEMRESET);
    DelaySeconds(io.machine, 1);
    io.port.PurgeInput();  // the modem's answer to the reset
  }
  io.poll.Poll();
  if (s.SLOWMODEM == SlowModem::kOff) {
    io.port.SendToModem(s.MODEMINIT);
    DelaySeconds(io.machine, 1);
    io.port.PurgeInput();
    return;
  }
  // Some modems lose characters of a command typed at full speed.
  for (char ch : s.MODEMINIT) {
    io.port.SendToModem(std::string(1, ch));
    DelayTicks(io.machine, kPacingTicks);
    io.poll.Poll();
  }
  io.port.PurgeInput();
}

DialAnswer WaitForConnection(Spine& io, CallBack& callBack) {
  const float start = TimerSeconds(io.machine.clock.Ticks());
  io.port.PurgeInput();  // what is left of the dial command's echo
  // One dial is uncounted at most once, however often the modem repeats the words.
  bool dialUncounted = false;
  for (;;) {
    io.poll.Poll();
    const float now = TimerSeconds(io.machine.clock.Ticks());
    if (SecondsBetween(start, now) > io.settings.MODEMTIMEOUT) return DialAnswer::kNoConnection;
    std::string chunk = GatherChunk(io);
    if (!chunk.empty()) {
      UpperCaseInPlace(chunk);
      ShowLocal(io, chunk);
      if (io.settings.badNumberOn && Contains(chunk, "VOICE")) return DialAnswer::kVoice;
      if (Contains(chunk, "NO DIAL TONE") && !dialUncounted) {
        --callBack.attempts;
        dialUncounted = true;
      }
      if (Contains(chunk, "BUSY")) return DialAnswer::kNoConnection;
    }
    if (io.port.CarrierPresent()) {
      callBack.connected = true;
      io.port.SetCallerOnLine(!io.localMode());
      DelaySeconds(io.machine, 2);  // lets the caller's modem settle before the greeting
      return DialAnswer::kConnected;
    }
    callBack.connected = false;
    CheckConnection(io);  // a port server gone mid-dial: no attempt waits out its time
  }
}

}  // namespace ringstay
