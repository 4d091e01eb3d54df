// The routines, as requests to the driver.
#include "io/port.h"

#include "platform/serial/serial_line.h"
#include "support/delay.h"

namespace ringstay {

namespace {

constexpr uint8_t kEscapeChar = '+';

}  // namespace

// One character offered to the driver. A modem on line goes to command mode on three
// '+' with a second of silence around them (some modems need no silence), and then
// obeys what follows as commands: a caller's echo or a stored text could hang it up or
// rewrite its profile. So while a caller is on line, a NUL, which terminals do not
// show, goes out before a '+' that would be the third in a row.
bool Port::Offer(uint8_t ch) {
  if (ch == kEscapeChar && plusesInARow_ >= 2 && callerOnLine_) {
    if (!driver().Send(portNumber(), 0)) return false;
    plusesInARow_ = 0;
  }
  if (!driver().Send(portNumber(), ch)) return false;
  plusesInARow_ = ch == kEscapeChar ? plusesInARow_ + 1 : 0;
  return true;
}

bool Port::Open() {
  open_ = driver().Initialise(portNumber()) == kFossilSignature;
  return open_;
}

void Port::Close() {
  driver().Close(portNumber());
  open_ = false;
  lookedAt_.clear();
}

void Port::SetLineParameters(uint8_t lineParameters) {
  driver().SetLine(portNumber(), lineParameters);
  if (const auto parameters = DecodeLineParameters(lineParameters)) {
    lineBitsPerSecond_ = parameters->bitsPerSecond;
  }
}

void Port::HangUp() {
  // The host owns its connection and acts on the exit code.
  if (settings_.onHostLine()) return;
  driver().SetDtr(portNumber(), false);
  // A stop cuts pauses short, but DTR must stay low long enough for the modem to see it.
  WaitTicks(machine_, kPauseTicksPerSecond);
  driver().SetDtr(portNumber(), true);
  DelaySeconds(machine_, 1);
}

void Port::PurgeInput() {
  lookedAt_.clear();
  driver().PurgeInput(portNumber());
}

void Port::SendToModem(const std::string& text) {
  for (char ch : text) {
    while (!Offer(static_cast<uint8_t>(ch)) && !machine_.stop.raised) {
    }
  }
}

void Port::WaitOutputSent() {
  while (!driver().Status(portNumber()).outputEmpty() && !machine_.stop.raised) {
  }
}

bool Port::CarrierPresent() { return driver().Status(portNumber()).carrier(); }

bool Port::PeekChar() { return !lookedAt_.empty() || driver().Peek(portNumber()).has_value(); }

uint8_t Port::ReceiveChar() {
  if (lookedAt_.empty()) return driver().Read(portNumber());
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
    if (!driver().Status(portNumber()).inputWaiting()) return false;
    const std::optional<uint8_t> next = driver().Peek(portNumber());
    if (!next || *next != static_cast<uint8_t>(wanted)) return false;
    lookedAt_.push_back(driver().Read(portNumber()));
  }
  lookedAt_.clear();
  return true;
}

bool Port::TransmitChar(uint8_t ch) { return Offer(ch); }

std::optional<uint8_t> Port::PollLocalKey() {
  if (!driver().PeekLocalKey(portNumber())) return std::nullopt;
  return static_cast<uint8_t>(driver().ReadLocalKey(portNumber()) & 0xFF);
}

void Port::LocalWriteChar(uint8_t ch) { driver().LocalWrite(portNumber(), ch); }

}  // namespace ringstay
