// The serial driver emulation. Requests for the port before a successful initialise, or
// after the close, do nothing and answer so that no polling loop of the program waits for
// ever.
#include "platform/serial/fossil_posix.h"

#include <algorithm>

#include "platform/serial/serial_open.h"
#include "platform/time/clock_posix.h"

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

PosixFossil::~PosixFossil() { ReleaseLine(); }

uint16_t PosixFossil::Initialise(uint16_t port) {
  Note(FossilFunction::kInitialise);
  if (!line_ && !OpenLine(port)) return 0;
  return kFossilSignature;
}

void PosixFossil::Close(uint16_t) {
  Note(FossilFunction::kClose);
  ReleaseLine();
}

void PosixFossil::SetLine(uint16_t, uint8_t lineParameters) {
  Note(FossilFunction::kSetLine);
  if (!line_) return;
  PumpOutput();  // what was sent before goes at the rate it was sent at
  if (const auto parameters = DecodeLineParameters(lineParameters)) {
    line_->SetParameters(*parameters);
    lineEmpty_ = false;
  }
}

void PosixFossil::SetDtr(uint16_t, bool raised) {
  Note(FossilFunction::kSetDtr);
  if (!line_) return;
  PumpOutput();  // what the program sent before the hang-up goes first
  line_->SetDtr(raised);
  if (!raised && carrier_) hungUp_ = true;
  lineEmpty_ = false;  // a network line sends the request as data of its own
}

void PosixFossil::PurgeInput(uint16_t) {
  Note(FossilFunction::kPurgeInput);
  if (!line_) return;
  // Before the purge, so that a reply to it cannot arrive after the purge and pass for
  // new input.
  PumpOutput();
  line_->PurgeInput();
  receive_.clear();
  lineEmpty_ = false;
}

bool PosixFossil::Send(uint16_t, uint8_t ch) {
  Note(FossilFunction::kSend);
  return !line_ || Transmit(ch);  // a closed port takes and drops it
}

LineStatus PosixFossil::Status(uint16_t) {
  const bool again = Note(FossilFunction::kStatus) == FossilFunction::kStatus;
  if (!line_) return LineStatus{kStatusOutputEmpty | kStatusTransmitRoom};
  return LineStatus{StatusWord(again)};
}

std::optional<uint8_t> PosixFossil::Peek(uint16_t) {
  Note(FossilFunction::kPeek);
  if (!line_) {
    waiter_.AwaitInput();  // a peek loop still sees the keyboard without spinning
    return std::nullopt;
  }
  if (!AwaitReceived()) return std::nullopt;
  return receive_.front();
}

uint8_t PosixFossil::Read(uint16_t) {
  Note(FossilFunction::kRead);
  // The program only reads after a peek found a byte; should none be there, the wait
  // is bounded like a peek's rather than for ever.
  if (!line_ || !AwaitReceived()) return 0;
  const uint8_t ch = receive_.front();
  receive_.pop_front();
  return ch;
}

bool PosixFossil::PeekLocalKey(uint16_t) {
  Note(FossilFunction::kPeekLocalKey);
  return keyboard_.KeyWaiting();
}

uint16_t PosixFossil::ReadLocalKey(uint16_t) {
  Note(FossilFunction::kReadLocalKey);
  return keyboard_.ReadKey();
}

void PosixFossil::LocalWrite(uint16_t, uint8_t ch) {
  Note(FossilFunction::kLocalWrite);
  screen_.TeletypeWrite(ch);
}

bool PosixFossil::OpenLine(uint16_t port) {
  const std::string name = deviceFor ? deviceFor(port) : "/dev/ttyS" + std::to_string(port);
  LineOpening opening = OpenSerialLine(name);
  if (!opening.line) {
    openFailure_ = opening.failure;
    return false;
  }
  openFailure_.clear();
  line_ = std::move(opening.line);
  waiter_.AddInput(line_->fd());
  lineInput_ = true;
  lineEmpty_ = false;
  carrier_ = false;
  Look();
  PumpOutput();
  return true;
}

void PosixFossil::ReleaseLine() {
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
        waiter_.SetPendingOutput(line_->outputFd());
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
    waiter_.AwaitOutput(line_->outputFd(), kOneTick);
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

uint16_t PosixFossil::StatusWord(bool again) {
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

bool PosixFossil::AwaitReceived() {
  lineRead_ = true;
  if (receive_.empty()) {
    // The wait's housekeeping looks at the line first; a byte found there ends it at once.
    waiter_.AwaitInput();
    if (receive_.empty() && waiter_.FoundReadable(line_->fd())) Look();
  }
  return !receive_.empty();
}

bool PosixFossil::Transmit(uint8_t ch) {
  if (lineLost_) return true;  // taken and dropped, as by a line whose far end has gone
  if (transmit_.size() >= kTransmitCapacity) {
    if (!lineFull_) PumpOutput();
    // The program offers a refused byte again at once; waiting here keeps that loop
    // from holding a core while the line is full.
    if (transmit_.size() >= kTransmitCapacity) AwaitOutputProgress();
    if (transmit_.size() >= kTransmitCapacity) return false;
  }
  transmit_.push_back(ch);
  // Once a tick, what has been gathered goes out while the program goes on sending;
  // this byte was offered as the carrier was last seen, and shares the fate of the rest.
  if (!Fresh()) PumpOutput();
  return true;
}

}  // namespace ringstay
