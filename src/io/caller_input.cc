// ReadLine and the carrier watch.
#include "io/caller_input.h"

#include <algorithm>
#include <optional>

#include "io/local_output.h"
#include "io/run_end.h"
#include "platform/serial/serial_line.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr size_t kLineLimit = 16;

// What a modem with verbose result codes (V1) says when its carrier drops, after the CR.
constexpr char kNoCarrierAfterCr[] = "\nNO CARRIER\r\n";
constexpr size_t kNoCarrierBytes = 1 + (sizeof kNoCarrierAfterCr - 1);  // the CR, and the rest
// Beyond the words' time on the wire: the port server and the network in between.
constexpr double kLookAheadMargin = 0.020;
// A connection rate below any modem's is taken as the slowest one.
constexpr int kSlowestRate = 300;

[[noreturn]] void EndForInactivity(Spine& io) {
  io.poll.CallerGone();
  io.log.Write(LogEntry{' ', "Inactivity - ", true});
  EndRun(io, ExitCode::kInactivity, Line::kHangUp);
}

// What the screen shows of a key: the key itself, or a star for each of its bytes while
// the password is read (a backspace still moves back).
std::string Shown(const std::string& key, Echo echo) {
  if (echo != Echo::kPlain && key != std::string(1, static_cast<char>(kBackspace))) {
    return std::string(key.size(), '*');
  }
  return key;
}

// A time to answer of a read's own, in ticks of the clock from `start`.
struct AnswerTime {
  uint32_t start = 0;
  uint32_t ticks = 0;
  bool Over(Clock& clock) const { return TicksBetween(start, clock.Ticks()) >= ticks; }
};

// One pass of the input loop: the key read, or empty when none was waiting. Without a
// time of its own (`own`), a caller who leaves it unanswered for USERTIMEOUT ends the run;
// with one, `over` is set once it has passed.
std::string NextKey(Spine& io, Echo echo, const AnswerTime* own = nullptr, bool* over = nullptr) {
  io.poll.Poll();
  if (own != nullptr && own->Over(io.machine.clock)) {
    *over = true;
    return {};
  }
  if (io.localMode()) {
    Keyboard& keyboard = io.machine.keyboard;
    if (!keyboard.KeyWaiting()) return {};
    const uint16_t stroke = keyboard.ReadKey();
    std::string key;
    if ((stroke & 0xFF) == 0) {
      key = std::string(1, '\0') + static_cast<char>(stroke >> 8);
    } else {
      key = std::string(1, static_cast<char>(stroke & 0xFF));
    }
    ShowLocal(io, Shown(key, echo));
    return key;
  }
  CheckCarrier(io);
  if (own == nullptr && io.inputClock.SecondsGone(io.machine.clock) >= io.settings.USERTIMEOUT) {
    EndForInactivity(io);
  }
  uint8_t ch = 0;
  if (const std::optional<uint8_t> local = io.port.PollLocalKey()) {
    ch = *local;
  } else if (io.port.PeekChar()) {
    // The carrier may have gone with the bytes that just arrived (the modem's own "NO
    // CARRIER"): they are not the caller's answer.
    CheckCarrier(io);
    ch = io.port.ReceiveChar();
    CheckModemWords(io, ch);
  } else {
    return {};
  }
  const std::string key(1, static_cast<char>(ch));
  const std::string shown = Shown(key, echo);
  ShowLocal(io, shown);
  // A refused echo is not retried.
  io.port.TransmitChar(static_cast<uint8_t>(echo == Echo::kHiddenLocally ? key[0] : shown[0]));
  return key;
}

void StartInput(Spine& io) {
  RestartInputClock(io);
  io.port.PurgeInput();
}

// A line of up to 16 keys, or nothing once its own time to answer has passed.
std::optional<std::string> ReadLineFor(Spine& io, Echo echo, const AnswerTime* own) {
  StartInput(io);
  std::string line;
  bool over = false;
  for (;;) {
    const std::string key = NextKey(io, echo, own, &over);
    if (over) return std::nullopt;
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

}  // namespace

void RestartInputClock(Spine& io) { io.inputClock.Restart(io.machine.clock); }

std::string ReadLine(Spine& io, Echo echo) { return *ReadLineFor(io, echo, nullptr); }

std::optional<std::string> ReadLineWithin(Spine& io, Echo echo, uint32_t start, uint32_t ticks) {
  const AnswerTime own{start, ticks};
  return ReadLineFor(io, echo, &own);
}

void WaitForAnyKey(Spine& io) {
  StartInput(io);
  while (NextKey(io, Echo::kPlain).empty()) {
  }
}

// A lost connection to the port server ends the run as a lost carrier does, with its
// reason; no hang-up is tried, as no request reaches the line any more.
[[noreturn]] void EndForLostLine(Spine& io) {
  const std::string lost = io.port.ConnectionLost();
  io.poll.CallerGone();
  if (!lost.empty()) ShowLocal(io, std::string(kCrLf) + "Port connection lost: " + lost + kCrLf);
  ShowLocal(io, "Carrier Lost... Aborting.");
  io.log.Write(LogEntry{'!', "Lost Carrier ", true});
  if (!lost.empty()) io.log.Write(LogEntry{' ', "ERROR: port connection lost: " + lost, false});
  EndRun(io, ExitCode::kCarrierLost, lost.empty() ? Line::kHangUp : Line::kKeep);
}

void CheckCarrier(Spine& io) {
  if (io.localMode()) return;
  if (io.port.CarrierPresent()) return;
  EndForLostLine(io);
}

void CheckModemWords(Spine& io, uint8_t received) {
  if (received != kCarriageReturn || io.localMode() || !io.port.callerOnLine() ||
      !io.port.servedOverNetwork()) {
    return;
  }
  // The line's rate as the call-back set it; before that, the caller's connection rate,
  // which a modem's port does not run below.
  int rate = io.port.lineBitsPerSecond();
  if (rate <= 0) rate = std::max<int>(io.record.baud(), kSlowestRate);
  const double seconds = SecondsOnTheWire(kNoCarrierBytes, rate) + kLookAheadMargin;
  if (io.port.InputFollows(kNoCarrierAfterCr, seconds)) EndForLostLine(io);
}

void CheckConnection(Spine& io) {
  if (!io.port.ConnectionLost().empty()) EndForLostLine(io);
}

}  // namespace ringstay
