// The FOSSIL requests.
#include "io/port.h"

#include "platform/serial_line.h"
#include "support/delay.h"

namespace ringstay {

namespace {

constexpr uint8_t kEscapeChar = '+';

}  // namespace

uint16_t Port::Call(uint16_t request) {
  return machine_.fossil.Call(request, static_cast<uint16_t>(settings_.PORT));
}

// One character offered to the driver. A modem on line goes to command mode on three
// '+' with a second of silence around them (some modems need no silence), and then
// obeys what follows as commands: a caller's echo or a stored text could hang it up or
// rewrite its profile. So while a caller is on line, a NUL, which terminals do not
// show, goes out before a '+' that would be the third in a row.
bool Port::Offer(uint8_t ch) {
  if (ch == kEscapeChar && plusesInARow_ >= 2 && callerOnLine_) {
    if (Call(0x0B00) == 0) return false;
    plusesInARow_ = 0;
  }
  if (Call(static_cast<uint16_t>(0x0B00 + ch)) == 0) return false;
  plusesInARow_ = ch == kEscapeChar ? plusesInARow_ + 1 : 0;
  return true;
}

bool Port::Open() {
  open_ = Call(0x0400) == kFossilSignature;
  return open_;
}

void Port::Close() {
  Call(0x0500);
  open_ = false;
  lookedAt_.clear();
}

void Port::SetLineParameters(uint8_t lineParameters) {
  Call(static_cast<uint16_t>(0x0000 + lineParameters));
  if (const auto parameters = DecodeLineParameters(lineParameters)) {
    lineBitsPerSecond_ = parameters->bitsPerSecond;
  }
}

void Port::HangUp() {
  Call(0x0600);
  // A stop cuts pauses short, but DTR must stay low long enough for the modem to see it.
  WaitTicks(machine_, kPauseTicksPerSecond);
  Call(0x0601);
  DelaySeconds(machine_, 1);
}

void Port::PurgeInput() {
  lookedAt_.clear();
  Call(0x0A00);
}

void Port::SendToModem(const std::string& text) {
  for (char ch : text) {
    while (!Offer(static_cast<uint8_t>(ch)) && !machine_.stop.raised) {
    }
  }
}

void Port::WaitOutputSent() {
  while ((Call(0x0300) & kStatusOutputEmpty) == 0 && !machine_.stop.raised) {
  }
}

bool Port::CarrierPresent() { return (Call(0x0300) & kStatusCarrier) == kStatusCarrier; }

bool Port::PeekChar() { return !lookedAt_.empty() || Call(0x0C00) != kFossilNothing; }

uint8_t Port::ReceiveChar() {
  if (lookedAt_.empty()) return static_cast<uint8_t>(Call(0x0200) & 0xFF);
  const uint8_t ch = lookedAt_.front();
  lookedAt_.pop_front();
  return ch;
}

bool Port::servedOverNetwork() const { return settings_.DEVICE.starts_with("rfc2217://"); }

// Input is asked for by status first: a read-ahead that finds nothing may wait for a tick,
// which would lengthen the designed pause.
bool Port::InputFollows(const std::string& expected, double seconds) {
  if (!lookedAt_.empty()) return false;
  machine_.waiter.PauseFor(seconds);
  for (char wanted : expected) {
    if ((Call(0x0300) & kStatusInputWaiting) == 0) return false;
    const uint16_t next = Call(0x0C00);
    if (next == kFossilNothing || (next & 0xFF) != static_cast<uint8_t>(wanted)) return false;
    lookedAt_.push_back(static_cast<uint8_t>(Call(0x0200) & 0xFF));
  }
  lookedAt_.clear();
  return true;
}

bool Port::TransmitChar(uint8_t ch) { return Offer(ch); }

std::optional<uint8_t> Port::PollLocalKey() {
  if (Call(0x0D00) == kFossilNothing) return std::nullopt;
  return static_cast<uint8_t>(Call(0x0E00) & 0xFF);
}

void Port::LocalWriteChar(uint8_t ch) { Call(static_cast<uint16_t>(0x1500 + ch)); }

}  // namespace ringstay
