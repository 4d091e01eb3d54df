// The serial driver emulation over a real line: the FOSSIL functions the program uses,
// with a receive and a transmit buffer of the driver's own, over a SerialLine.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fossil_driver.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/serial_line.h"
#include "platform/waiter_posix.h"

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

  uint16_t Call(uint16_t request, uint16_t port) override;
  std::string OpenFailureReason() const override { return openFailure_; }
  std::string ConnectionLost() const override { return line_ ? line_->ConnectionLost() : ""; }

  // What a port number is on this machine (the DEVICE setting, else /dev/ttyS<port>).
  std::function<std::string(uint16_t port)> deviceFor;

 private:
  uint16_t Initialise(uint16_t port);
  void Deinitialise();
  void SetLine(uint8_t lineParameters);
  uint16_t Status();
  uint16_t Receive();
  uint16_t Peek();
  uint16_t Transmit(uint8_t ch);
  void PurgeInput();
  // Moves what the line has received into the receive buffer and what the transmit
  // buffer holds into the line, as far as each goes without waiting.
  void Pump();
  void PumpOutput();
  bool OutputEmpty();
  // Waits briefly for the line to take or send some of the output.
  void AwaitOutputProgress();
  // Gives the line up when its output has not moved for longer than sending all of it
  // would take: a port server that stopped reading, flow control held for ever.
  void WatchDrain(size_t pending);

  Keyboard& keyboard_;
  Screen& screen_;
  PosixWaiter& waiter_;
  std::unique_ptr<SerialLine> line_;
  bool lineInput_ = false;  // the line's descriptor is watched for input
  bool lineFull_ = false;   // the last pump left output behind
  bool lineRead_ = false;   // the program peeked at the line since the last wait
  // Output stood still past its bound: no carrier, no input, output taken and dropped,
  // until the port is closed. Only DTR requests still reach the line.
  bool lineLost_ = false;
  size_t drainPending_ = 0;   // what was pending when the output was last seen to move
  double drainMovedAt_ = -1;  // MonotonicSeconds() then; negative while nothing is pending
  size_t drainLast_ = 0;      // what was pending at the last look
  std::deque<uint8_t> receive_;
  std::vector<uint8_t> transmit_;
  std::string openFailure_;
};

}  // namespace ringstay
