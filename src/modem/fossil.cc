// FOSSIL requests. Every port request carries the PORT setting; the routines hold no
// state of their own beyond the local-key state in Program.
#include "modem/fossil.h"

#include "app/run_end.h"
#include "io/caller_output.h"
#include "support/delay.h"

namespace ringstay {

namespace {

constexpr uint8_t kEscapeChar = '+';
constexpr uint32_t kOneSecond = 18;  // ticks

// One character offered to the driver. A modem on line goes to command mode on three
// '+' with a second of silence around them (some modems need no silence), and then
// obeys what follows as commands: a caller's echo or a stored text could hang it up or
// rewrite its profile. So while a caller is on line, a NUL, which terminals do not
// show, goes out before a '+' that would be the third in a row.
bool Offer(Program& p, uint8_t ch) {
  if (ch == kEscapeChar && p.plusesInARow >= 2 && CallerOnLine(p)) {
    if (FossilCall(p, 0x0B00) == 0) return false;
    p.plusesInARow = 0;
  }
  if (FossilCall(p, static_cast<uint16_t>(0x0B00 + ch)) == 0) return false;
  p.plusesInARow = ch == kEscapeChar ? p.plusesInARow + 1 : 0;
  return true;
}

}  // namespace

bool CallerOnLine(const Program& p) {
  return !p.callerReleased || (p.connected && p.record.baud() != 0);
}

uint16_t FossilCall(Program& p, uint16_t request) {
  return p.machine.fossil.Call(request, static_cast<uint16_t>(p.settings.PORT));
}

void FossilOpen(Program& p) {
  if (FossilCall(p, 0x0400) == kFossilSignature) {
    p.fossilOpen = true;
    return;
  }
  ShowLocal(p, std::string(kCrLf) + "Ringstay could not Initialize FOSSIL driver." + kCrLf);
  const std::string reason = p.machine.fossil.OpenFailureReason();
  if (!reason.empty()) ShowLocal(p, reason + kCrLf);
  p.abortDetail = "NO FOSSIL";
  AbortRoutine(p);
  FossilClose(p);
  ExitRun(p, 6);
}

void FossilClose(Program& p) {
  FossilCall(p, 0x0500);
  p.fossilOpen = false;
}

void SetLineParameters(Program& p, uint8_t lineParameters) {
  FossilCall(p, static_cast<uint16_t>(0x0000 + lineParameters));
}

void HangUp(Program& p) {
  FossilCall(p, 0x0600);
  // A stop cuts pauses short, but DTR must stay low long enough for the modem to see it.
  Machine& m = p.machine;
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < kOneSecond) m.waiter.Pause();
  FossilCall(p, 0x0601);
  DelaySeconds(p.machine, 1);
}

void PurgeInput(Program& p) { FossilCall(p, 0x0A00); }

// The two waits below are not polling points, but they give way to a stop asked for by
// the BBS, so that a line that no longer moves cannot keep the door from ending; the
// next polling point then ends the run.
void SendToModem(Program& p, const std::string& text) {
  for (char ch : text) {
    while (!Offer(p, static_cast<uint8_t>(ch)) && !p.machine.stop.raised) {
    }
  }
}

void WaitOutputSent(Program& p) {
  while ((FossilCall(p, 0x0300) & kStatusOutputEmpty) == 0 && !p.machine.stop.raised) {
  }
}

bool CarrierPresent(Program& p) {
  return (FossilCall(p, 0x0300) & kStatusCarrier) == kStatusCarrier;
}

bool PeekChar(Program& p) { return FossilCall(p, 0x0C00) != kFossilNothing; }

uint8_t ReceiveChar(Program& p) { return static_cast<uint8_t>(FossilCall(p, 0x0200) & 0xFF); }

bool TransmitChar(Program& p, uint8_t ch) { return Offer(p, ch); }

// The oldest waiting key; the others stay queued for the next polls, so that a burst
// typed between two polls arrives whole and in order.
void PollLocalKey(Program& p) {
  if (FossilCall(p, 0x0D00) == kFossilNothing) return;
  p.localKeyChar = static_cast<uint8_t>(FossilCall(p, 0x0E00) & 0xFF);
  p.localKeyFlag = true;
}

void LocalWriteChar(Program& p, uint8_t ch) { FossilCall(p, static_cast<uint16_t>(0x1500 + ch)); }

}  // namespace ringstay
