// The serial driver over a real line: each request of the driver mapped onto a
// SerialLine, with a receive and a transmit buffer of the driver's own.
//
// The program makes a request a character; the line is asked far less often. What is
// sent is gathered and written at the first request a tick after the line was last
// looked at, before every wait, and before any request that acts on the line (DTR, a
// purge, the line format, the close). Status requests answer from the line's state as
// last looked at, at most a tick old; a status request that follows another (a wait for
// output to be sent) writes what is gathered and waits for the line. When a look finds
// the carrier gone, what was gathered while it was there is dropped: a modem without
// carrier takes what follows as commands. (After the program's own DTR drop it is
// for the modem, and goes.)
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial/fossil_driver.h"
#include "platform/serial/serial_line.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/time/waiter_posix.h"

namespace ringstay {

class PosixFossil : public FossilDriver {
 public:
  static constexpr size_t kTransmitCapacity = 4096;
  static constexpr size_t kReceiveCapacity = 4096;
  // Output that stands still this long (or longer, when it takes longer to send at the
  // line's rate) counts as a lost line.
  static constexpr double kShortestDrainBound = 5.0;

  // Hooks itself into `waiter` (pumping, buffered input), so `waiter` must outlive it and
  // must not be used to wait once it is gone.
  PosixFossil(Keyboard& keyboard, Screen& screen, PosixWaiter& waiter);
  ~PosixFossil() override;
  PosixFossil(const PosixFossil&) = delete;
  PosixFossil& operator=(const PosixFossil&) = delete;

  uint16_t Initialise(uint16_t port) override;
  void Close(uint16_t port) override;
  void SetLine(uint16_t port, uint8_t lineParameters) override;
  void SetDtr(uint16_t port, bool raised) override;
  void PurgeInput(uint16_t port) override;
  bool Send(uint16_t port, uint8_t ch) override;
  LineStatus Status(uint16_t port) override;
  std::optional<uint8_t> Peek(uint16_t port) override;
  uint8_t Read(uint16_t port) override;
  bool PeekLocalKey(uint16_t port) override;
  uint16_t ReadLocalKey(uint16_t port) override;
  void LocalWrite(uint16_t port, uint8_t ch) override;
  std::string OpenFailureReason() const override { return openFailure_; }
  std::string ConnectionLost() const override { return line_ ? line_->ConnectionLost() : ""; }

  // What a port number is on this machine (the DEVICE setting, else /dev/ttyS<port>).
  std::function<std::string(uint16_t port)> deviceFor;

 private:
  // Notes a request of `function`; returns the function of the one before.
  std::optional<FossilFunction> Note(FossilFunction function) {
    return std::exchange(lastRequest_, function);
  }
  bool OpenLine(uint16_t port);
  void ReleaseLine();
  // `again`: the request before was a status request too, as in a wait for output.
  uint16_t StatusWord(bool again);
  // True once a received byte is waiting, after at most a wait for input.
  bool AwaitReceived();
  bool Transmit(uint8_t ch);
  void BeforeWait(WaitKind kind);
  // Takes what the line has received and its carrier: the state that status requests
  // answer from until a tick has passed.
  void Look();
  bool Fresh() const;  // the line was looked at less than a tick ago
  // Hands what has been gathered to the line in one call, as far as it takes it now
  // (and moves anything the line holds back). Looks at the line first when its state
  // is stale, so that nothing is written once the carrier is known to be gone.
  void PumpOutput();
  bool OutputEmpty();
  // Waits, at most a tick, for the line to take or send some of the output: for the
  // descriptor when it reports that, else for the time the line's queue takes at its rate.
  void AwaitOutputProgress();
  // Gives the line up when its output has not moved for longer than sending all of it
  // would take: a port server that stopped reading, flow control held for ever.
  void WatchDrain(size_t pending);

  Keyboard& keyboard_;
  Screen& screen_;
  PosixWaiter& waiter_;
  std::unique_ptr<SerialLine> line_;
  bool lineInput_ = false;  // the line's descriptor is watched for input
  bool lineFull_ = false;   // the last write left output behind
  bool lineRead_ = false;   // the program peeked at the line since the last wait
  bool lineEmpty_ = true;   // the line was seen to hold no output, and nothing went to it since
  bool carrier_ = false;    // as the line last reported it
  bool hungUp_ = false;     // DTR lowered while the carrier was there, which has not fallen since
  double seenAt_ = -1;      // MonotonicSeconds() of the last look; negative before the first
  std::optional<FossilFunction> lastRequest_;  // the function of the request before this one
  // Output stood still past its bound: no carrier, no input, output taken and dropped,
  // until the port is closed. Only DTR requests still reach the line.
  bool lineLost_ = false;
  size_t drainPending_ = 0;   // what was pending when the output was last seen to move
  double drainMovedAt_ = -1;  // MonotonicSeconds() then; negative while nothing is pending
  size_t drainLast_ = 0;      // what was pending at the last look
  std::deque<uint8_t> receive_;
  // Taken from the program and not yet written: gathered for up to a tick, so that a
  // text sent a character at a time reaches the line in one write.
  std::vector<uint8_t> transmit_;
  std::string openFailure_;
};

}  // namespace ringstay
