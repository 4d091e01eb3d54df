// A scripted serial driver: it plays the modem and the far-end caller, notes every
// request, and answers as the test says. Replies to what the program sent arrive at
// the program's next wait, as a person's typing would after a prompt.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "fakes/driver_request.h"
#include "platform/serial/fossil_driver.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/screen.h"
#include "platform/time/waiter.h"

namespace ringstay {

class FakeFossil : public FossilDriver {
 public:
  FakeFossil(Keyboard& keyboard, Screen& screen, Waiter& waiter)
      : keyboard_(keyboard), screen_(screen), waiter_(waiter) {}

  uint16_t Initialise(uint16_t port) override;
  void Close(uint16_t port) override;
  void SetLine(uint16_t port, uint8_t parameters) override;
  void SetDtr(uint16_t port, bool raised) override;
  void PurgeInput(uint16_t port) override;
  bool Send(uint16_t port, uint8_t ch) override;
  LineStatus Status(uint16_t port) override;
  std::optional<uint8_t> Peek(uint16_t port) override;
  uint8_t Read(uint16_t port) override;
  bool PeekLocalKey(uint16_t port) override;
  uint16_t ReadLocalKey(uint16_t port) override;
  void LocalWrite(uint16_t port, uint8_t ch) override;
  std::string OpenFailureReason() const override { return openFailure; }
  std::string ConnectionLost() const override { return connectionLost; }

  // When the bytes sent so far (after the previous reaction's match) contain
  // `whenSent`, the reaction fires: `reply` and `keys` arrive at the next wait, and
  // the carrier changes as asked.
  struct Reaction {
    std::string whenSent;
    std::string reply;
    std::vector<uint16_t> keys;
    bool dropCarrier = false;
    bool raiseCarrier = false;
  };
  FakeFossil& When(const std::string& whenSent, const std::string& reply) {
    script.push_back(Reaction{whenSent, reply, {}, false, false});
    return *this;
  }
  void Deliver();  // moves replies that are due into the receive buffer

  // Script.
  uint16_t openResult = kFossilSignature;
  std::string openFailure;
  bool carrier = true;
  bool dtrDropsCarrier = false;  // lowering DTR ends the call, as on a real modem
  std::string connectionLost;    // why the port server's connection was lost (no carrier)
  int refuseTransmits = 0;       // the next n send requests are refused
  int refuseEvery = 0;           // refuse every n-th send request (0: never)
  int busyStatusPolls = 0;       // status requests that find output not yet sent
  std::vector<Reaction> script;
  std::deque<uint8_t> input;         // received, waiting to be read
  std::string pending;               // arriving at the next wait
  std::deque<uint16_t> pendingKeys;  // local keystrokes arriving at the next wait

  // The connection is lost, for `why`, once the bytes sent hold `whenSent`.
  struct Loss {
    std::string whenSent;
    std::string why;
  } loss;

  // Record.
  std::vector<DriverRequest> requests;  // every request, in order, with its answer
  std::string sent;                     // every byte the driver accepted for the line
  std::vector<bool> dtrChanges;         // false = lowered, true = raised
  int purges = 0;
  std::vector<uint8_t> lineParameters;  // each set-line argument, while the port is open
  bool isOpen = false;
  bool everOpened = false;

  // See each request as it is made; they must outlive the driver's use.
  std::vector<RequestListener*> listeners;

 private:
  // Lets the listeners see a request before it is answered.
  DriverRequest Asked(uint16_t port, FossilRequest asked);
  // Notes the request with its answer (none for one that answers nothing), and lets the
  // listeners see it.
  void Answered(DriverRequest request, std::optional<uint16_t> answer);
  bool Take(uint8_t ch);  // a byte sent on the open port; false when it is refused
  void React();
  Keyboard& keyboard_;
  Screen& screen_;
  Waiter& waiter_;
  size_t nextReaction_ = 0;
  size_t matchedUpTo_ = 0;
  uint64_t transmits_ = 0;
};

}  // namespace ringstay
