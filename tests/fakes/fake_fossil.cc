// The scripted driver.
#include "fakes/fake_fossil.h"

#include "fakes/fake_machine.h"

namespace ringstay {

void FakeFossil::React() {
  while (nextReaction_ < script.size()) {
    Reaction& reaction = script[nextReaction_];
    const size_t found = sent.find(reaction.whenSent, matchedUpTo_);
    if (found == std::string::npos) return;
    matchedUpTo_ = found + reaction.whenSent.size();
    ++nextReaction_;
    pending += reaction.reply;
    for (uint16_t key : reaction.keys) pendingKeys.push_back(key);
    if (reaction.dropCarrier) carrier = false;
    if (reaction.raiseCarrier) carrier = true;
  }
}

void FakeFossil::Deliver() {
  for (char ch : pending) input.push_back(static_cast<uint8_t>(ch));
  pending.clear();
}

uint16_t FakeFossil::Call(uint16_t request, uint16_t port) {
  DriverRequest noted{FossilRequest{static_cast<FossilFunction>(request >> 8),
                                    static_cast<uint8_t>(request & 0xFF)},
                      port, std::nullopt};
  for (RequestListener* listener : listeners) listener->Before(noted);
  noted.answer = Answer(request);
  requests.push_back(noted);
  for (RequestListener* listener : listeners) listener->After(noted);
  return *noted.answer;
}

uint16_t FakeFossil::Answer(uint16_t request) {
  const uint8_t function = static_cast<uint8_t>(request >> 8);
  const uint8_t argument = static_cast<uint8_t>(request & 0xFF);
  // Keyboard and screen functions work whether or not the port is open.
  switch (function) {
    case 0x0D: {
      if (!keyboard_.KeyWaiting()) return kFossilNothing;
      return 0;  // a key is waiting; 0Eh takes it
    }
    case 0x0E:
      return keyboard_.ReadKey();
    case 0x15:
      screen_.TeletypeWrite(argument);
      return 0;
    case 0x04:
      isOpen = openResult == kFossilSignature;
      everOpened = everOpened || isOpen;
      return openResult;
    default:
      break;
  }
  if (!isOpen) {
    // A port that is not open takes and drops what is sent, as the real driver does.
    if (function == 0x03) return kStatusOutputEmpty | kStatusTransmitRoom;
    if (function == 0x0B) return 1;
    if (function == 0x0C) return kFossilNothing;
    return 0;
  }
  switch (function) {
    case 0x00:
      lineParameters.push_back(argument);
      return 0;
    case 0x02: {
      if (input.empty()) return 0;
      const uint8_t ch = input.front();
      input.pop_front();
      return ch;
    }
    case 0x03: {
      uint16_t status = kStatusTransmitRoom | 0x0008;
      if (carrier && connectionLost.empty()) status |= kStatusCarrier;
      if (!input.empty()) status |= kStatusInputWaiting;
      if (busyStatusPolls > 0) {
        --busyStatusPolls;
      } else {
        status |= kStatusOutputEmpty;
      }
      return status;
    }
    case 0x05:
      isOpen = false;
      connectionLost.clear();
      return 0;
    case 0x06:
      dtrChanges.push_back(argument != 0);
      if (argument == 0 && dtrDropsCarrier) carrier = false;
      return 0;
    case 0x0A:
      input.clear();
      ++purges;
      return 0;
    case 0x0B: {
      ++transmits_;
      if (refuseTransmits > 0) {
        --refuseTransmits;
        return 0;
      }
      if (refuseEvery > 0 && transmits_ % static_cast<uint64_t>(refuseEvery) == 0) return 0;
      sent += static_cast<char>(argument);
      React();
      if (!loss.whenSent.empty() && connectionLost.empty() &&
          sent.find(loss.whenSent) != std::string::npos) {
        connectionLost = loss.why;
      }
      return 1;
    }
    case 0x0C:
      if (input.empty()) {
        waiter_.AwaitInput();
        return kFossilNothing;
      }
      return input.front();
    default:
      return 0;
  }
}

}  // namespace ringstay
