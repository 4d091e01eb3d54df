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
  waiter_.AddHousekeeping([this](WaitKind kind) { BeforeWait(kind); });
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
  const bool statusAgain = function == 0x03 && lastFunction_ == 0x03;
  lastFunction_ = function;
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
      PumpOutput();  // what was sent before goes at the rate it was sent at
      SetLine(argument);
      return 0;
    case 0x02:
      return Receive();
    case 0x03:
      return Status(statusAgain);
    case 0x06:
      PumpOutput();  // what the program sent before the hang-up goes first
      line_->SetDtr(argument != 0);
      if (argument == 0 && carrier_) hungUp_ = true;
      lineEmpty_ = false;  // a network line sends the request as data of its own
      return 0;
    case 0x0A:
      // Before the purge, so that a reply to it cannot arrive after the purge and pass
      // for new input.
      PumpOutput();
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
  lineEmpty_ = false;
  carrier_ = false;
  Look();
  PumpOutput();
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
  lineEmpty_ = true;
  carrier_ = false;
  hungUp_ = false;
  seenAt_ = -1;
  drainMovedAt_ = -1;
}

void PosixFossil::SetLine(uint8_t lineParameters) {
  if (const auto parameters = DecodeLineParameters(lineParameters)) {
    line_->SetParameters(*parameters);
    lineEmpty_ = false;
  }
}

bool PosixFossil::Fresh() const { return seenAt_ >= 0 && MonotonicSeconds() - seenAt_ < kOneTick; }

void PosixFossil::Look() {
  seenAt_ = MonotonicSeconds();
  size_t pumped = 0;
  while (lineInput_ && pumped < kPumpLimit) {
    uint8_t chunk[kReceiveCapacity];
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
    // What arrives after a short read waits for the next look.
    if (got.count < sizeof chunk) break;
  }
  // Replies of the line's own (a network line's negotiation) wait to be written.
  if (line_->Backlogged()) lineEmpty_ = false;
  const bool carrier = !lineLost_ && line_->Carrier();
  if (carrier_ && !carrier) {
    // The caller has gone: what was gathered for them would reach the modem as commands.
    // After the program's own hang-up it is for the modem (a port server may report
    // the carrier's fall a while after the DTR drop), and it goes.
    if (!hungUp_) {
      transmit_.clear();
      lineFull_ = false;
    }
  }
  if (carrier != carrier_) hungUp_ = false;
  carrier_ = carrier;
}

void PosixFossil::BeforeWait(WaitKind kind) {
  if (!line_) return;
  switch (kind) {
    case WaitKind::kInput:
      // Also keeps unread bytes from leaving the descriptor readable through the wait.
      Look();
      PumpOutput();
      if (!lineLost_ && (lineFull_ || line_->Backlogged())) {
        waiter_.SetPendingOutput(line_->fd());
      }
      break;
    case WaitKind::kPause:
      // Output sent before a delay (a modem command) leaves at its start.
      if (!transmit_.empty() || line_->Backlogged()) PumpOutput();
      break;
    case WaitKind::kOutput:
      break;  // the driver's own wait: it has just written
  }
}

void PosixFossil::PumpOutput() {
  if (!line_) return;
  if (!Fresh()) Look();
  if (lineLost_ || (transmit_.empty() && !line_->Backlogged())) return;
  const size_t taken = line_->Write(transmit_);
  transmit_.erase(transmit_.begin(), transmit_.begin() + static_cast<std::ptrdiff_t>(taken));
  lineFull_ = !transmit_.empty();
  lineEmpty_ = false;
}

bool PosixFossil::OutputEmpty() {
  if (lineLost_) return true;
  if (!transmit_.empty()) return false;
  // The line is asked only until it is seen empty; what is written next makes it ask again.
  if (!lineEmpty_) lineEmpty_ = line_->QueuedBytes() == 0;
  if (lineEmpty_) drainMovedAt_ = -1;  // the next wait for output starts its own watch
  return lineEmpty_;
}

void PosixFossil::AwaitOutputProgress() {
  const size_t queued = line_->QueuedBytes();
  WatchDrain(transmit_.size() + queued);
  if (lineLost_) return;
  if (transmit_.empty() && queued == 0) {
    lineEmpty_ = true;
    return;
  }
  if (!transmit_.empty() || line_->Backlogged() || line_->WritableOnceSent()) {
    waiter_.AwaitOutput(line_->fd(), kOneTick);
  } else {
    waiter_.AwaitOutput(-1, SecondsOnTheWire(queued, line_->BitsPerSecond()));
  }
  PumpOutput();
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
  carrier_ = false;
  transmit_.clear();
  receive_.clear();
  lineFull_ = false;
  line_->AbandonOutput();
}

uint16_t PosixFossil::Status(bool again) {
  // Asked again at once, the program is waiting for its output to be sent (it asks
  // until it is): what was gathered goes to the line, and the wait sleeps rather than
  // letting that loop hold a core. Between the characters of a text it answers from
  // the line's state.
  if (again || !Fresh()) PumpOutput();
  if (again && !OutputEmpty()) AwaitOutputProgress();
  uint16_t status = 0;
  if (carrier_) status |= kStatusCarrier;
  if (!receive_.empty()) status |= kStatusInputWaiting;
  if (transmit_.size() < kTransmitCapacity) status |= kStatusTransmitRoom;
  if (OutputEmpty()) status |= kStatusOutputEmpty;
  return status;
}

uint16_t PosixFossil::Peek() {
  lineRead_ = true;
  if (receive_.empty()) {
    // The wait's housekeeping looks at the line first; a byte found there ends it at once.
    waiter_.AwaitInput();
    if (receive_.empty() && waiter_.FoundReadable(line_->fd())) Look();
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
  if (transmit_.size() >= kTransmitCapacity) {
    if (!lineFull_) PumpOutput();
    // The program offers a refused byte again at once; waiting here keeps that loop
    // from holding a core while the line is full.
    if (transmit_.size() >= kTransmitCapacity) AwaitOutputProgress();
    if (transmit_.size() >= kTransmitCapacity) return 0;
  }
  transmit_.push_back(ch);
  // Once a tick, what has been gathered goes out while the program goes on sending;
  // this byte was offered as the carrier was last seen, and shares the fate of the rest.
  if (!Fresh()) PumpOutput();
  return 1;
}

void PosixFossil::PurgeInput() {
  line_->PurgeInput();
  receive_.clear();
  lineEmpty_ = false;
}

}  // namespace ringstay
