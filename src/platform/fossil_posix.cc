// The serial driver emulation. Port functions before a successful initialise, or after
// deinitialise, do nothing and answer so that no polling loop of the program waits for ever.
#include "platform/fossil_posix.h"

#include <algorithm>

#include "platform/clock_posix.h"
#include "platform/serial_open.h"

namespace ringstay {
namespace {

constexpr double kOneTick = 1.0 / 18.2065;
// What one pump takes from the line at most, so that a line delivering faster than the
// program reads cannot hold the program inside the pump.
constexpr size_t kPumpLimit = PosixFossil::kReceiveCapacity;

}  // namespace

PosixFossil::PosixFossil(Keyboard& keyboard, Screen& screen, PosixWaiter& waiter)
    : keyboard_(keyboard), screen_(screen), waiter_(waiter) {
  waiter_.AddHousekeeping([this] { Pump(); });
  // Received bytes end a wait only for a program that reads the line; a loop that polls
  // only the keyboard (a local log-on while the modem prints RING) must still sleep.
  waiter_.AddBuffered([this] {
    const bool reading = lineRead_;
    lineRead_ = false;
    return reading && !receive_.empty();
  });
}

PosixFossil::~PosixFossil() { Deinitialise(); }

uint16_t PosixFossil::Call(uint16_t request, uint16_t port) {
  const uint8_t function = static_cast<uint8_t>(request >> 8);
  const uint8_t argument = static_cast<uint8_t>(request & 0xFF);
  switch (function) {
    case 0x0D:
      return keyboard_.KeyWaiting() ? 0 : kFossilNothing;
    case 0x0E:
      return keyboard_.ReadKey();
    case 0x15:
      screen_.TeletypeWrite(argument);
      return 0;
    case 0x04:
      return Initialise(port);
    case 0x05:
      Deinitialise();
      return 0;
    default:
      break;
  }
  if (!line_) {
    switch (function) {
      case 0x03:
        return kStatusOutputEmpty | kStatusTransmitRoom;
      case 0x0B:
        return 1;  // taken and dropped
      case 0x0C:
        waiter_.AwaitInput();  // a peek loop still sees the keyboard without spinning
        return kFossilNothing;
      default:
        return 0;
    }
  }
  switch (function) {
    case 0x00:
      SetLine(argument);
      return 0;
    case 0x02:
      return Receive();
    case 0x03:
      return Status();
    case 0x06:
      if (argument == 0) PumpOutput();  // what the program sent before the hang-up goes first
      line_->SetDtr(argument != 0);
      return 0;
    case 0x0A:
      PurgeInput();
      return 0;
    case 0x0B:
      return Transmit(argument);
    case 0x0C:
      return Peek();
    default:
      return 0;
  }
}

uint16_t PosixFossil::Initialise(uint16_t port) {
  if (line_) return kFossilSignature;
  const std::string name = deviceFor ? deviceFor(port) : "/dev/ttyS" + std::to_string(port);
  LineOpening opening = OpenSerialLine(name);
  if (!opening.line) {
    openFailure_ = opening.failure;
    return 0;
  }
  openFailure_.clear();
  line_ = std::move(opening.line);
  waiter_.AddInput(line_->fd());
  lineInput_ = true;
  Pump();
  return kFossilSignature;
}

void PosixFossil::Deinitialise() {
  if (!line_) return;
  PumpOutput();  // the program waits for its output before closing; this is the last push
  if (lineInput_) waiter_.RemoveInput(line_->fd());
  lineInput_ = false;
  line_.reset();
  receive_.clear();
  transmit_.clear();
  lineFull_ = false;
  lineLost_ = false;
  drainMovedAt_ = -1;
}

void PosixFossil::SetLine(uint8_t lineParameters) {
  if (const auto parameters = DecodeLineParameters(lineParameters)) {
    line_->SetParameters(*parameters);
  }
}

void PosixFossil::Pump() {
  if (!line_) return;
  size_t pumped = 0;
  while (lineInput_ && pumped < kPumpLimit) {
    uint8_t chunk[512];
    const LineRead got = line_->Read(std::span(chunk, sizeof chunk));
    pumped += got.count;
    // A full receive buffer overruns as a UART's does: what does not fit is lost.
    const size_t room =
        lineLost_ ? 0 : kReceiveCapacity - std::min(kReceiveCapacity, receive_.size());
    receive_.insert(receive_.end(), chunk, chunk + std::min(room, got.count));
    if (got.closed) {
      // An ended stream or a hung-up line stays readable; watching it would spin.
      waiter_.RemoveInput(line_->fd());
      lineInput_ = false;
    }
    if (got.count == 0) break;
  }
  PumpOutput();
}

void PosixFossil::PumpOutput() {
  if (!line_ || lineLost_) return;
  const size_t taken = line_->Write(transmit_);
  transmit_.erase(transmit_.begin(), transmit_.begin() + static_cast<std::ptrdiff_t>(taken));
  lineFull_ = !transmit_.empty() || line_->Backlogged();
}

bool PosixFossil::OutputEmpty() {
  return lineLost_ || (transmit_.empty() && line_->QueuedBytes() == 0);
}

void PosixFossil::AwaitOutputProgress() {
  const size_t queued = line_->QueuedBytes();
  WatchDrain(transmit_.size() + queued);
  if (lineLost_) return;
  if (!transmit_.empty() || line_->Backlogged()) {
    waiter_.AwaitOutput(line_->fd(), kOneTick);
  } else {
    waiter_.AwaitOutput(-1, SecondsOnTheWire(queued, line_->BitsPerSecond()));
  }
  Pump();
}

void PosixFossil::WatchDrain(size_t pending) {
  const double now = MonotonicSeconds();
  if (pending == 0 || drainMovedAt_ < 0 || pending < drainLast_) {
    drainMovedAt_ = pending == 0 ? -1 : now;
    drainPending_ = pending;
    drainLast_ = pending;
    return;
  }
  drainLast_ = pending;  // more was added; the next drop below this is progress
  // The bound is taken from what was pending when the output last moved: what piles up
  // on a line that no longer moves (a server's unanswered negotiations) must not
  // lengthen the wait for it.
  const double bound =
      std::max(kShortestDrainBound, 2 * SecondsOnTheWire(drainPending_, line_->BitsPerSecond()));
  if (now - drainMovedAt_ <= bound) return;
  lineLost_ = true;
  transmit_.clear();
  receive_.clear();
  lineFull_ = false;
  line_->AbandonOutput();
}

uint16_t PosixFossil::Status() {
  Pump();
  // The program asks again at once until output is empty; waiting here keeps that
  // loop from holding a core while the line drains.
  if (!OutputEmpty()) {
    AwaitOutputProgress();
  } else {
    drainMovedAt_ = -1;
  }
  uint16_t status = 0;
  if (!lineLost_ && line_->Carrier()) status |= kStatusCarrier;
  if (!receive_.empty()) status |= kStatusInputWaiting;
  if (transmit_.size() < kTransmitCapacity) status |= kStatusTransmitRoom;
  if (OutputEmpty()) status |= kStatusOutputEmpty;
  return status;
}

uint16_t PosixFossil::Peek() {
  lineRead_ = true;
  Pump();
  if (receive_.empty()) {
    if (!lineLost_ && (!transmit_.empty() || line_->Backlogged())) {
      waiter_.SetPendingOutput(line_->fd());
    }
    waiter_.AwaitInput();
    Pump();
  }
  return receive_.empty() ? kFossilNothing : receive_.front();
}

uint16_t PosixFossil::Receive() {
  // The program only receives after a peek found a byte; should none be there, the wait
  // is bounded like a peek's rather than for ever.
  if (Peek() == kFossilNothing) return 0;
  const uint8_t ch = receive_.front();
  receive_.pop_front();
  return ch;
}

uint16_t PosixFossil::Transmit(uint8_t ch) {
  if (lineLost_) return 1;  // taken and dropped, as by a line whose far end has gone
  // While the line is full, offering it each byte costs a system call and moves nothing;
  // the bytes wait here until a status request, a wait or a full buffer pumps again.
  if (!lineFull_) PumpOutput();
  // The program offers a refused byte again at once; waiting here keeps that loop
  // from holding a core while the line is full.
  if (transmit_.size() >= kTransmitCapacity) AwaitOutputProgress();
  if (transmit_.size() >= kTransmitCapacity) return 0;
  transmit_.push_back(ch);
  if (!lineFull_) PumpOutput();
  return 1;
}

void PosixFossil::PurgeInput() {
  line_->PurgeInput();
  receive_.clear();
}

}  // namespace ringstay
