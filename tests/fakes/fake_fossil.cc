// The scripted driver.
#include "fakes/fake_fossil.h"

namespace ringstay {

// Plays the serial driver from a script. Call records each request and acts on its function
// number; every accepted byte is added to sent and passed to React, which fires the reactions that
// now match. Their replies collect in pending until Deliver moves them into input, whereas carrier
// changes take effect at once.
void FakeFossil::React() {
  while (nextReaction_ < script.size()) {
    Reaction& reaction = script[nextReaction_];
    // Searching starts behind the previous match, so two reactions to "AT" need it sent twice.
    // Reactions fire strictly in script order, and one that has not matched holds back those after
    // it.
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

DriverRequest FakeFossil::Asked(uint16_t port, FossilRequest asked) {
  const DriverRequest request{asked, port, std::nullopt};
  for (RequestListener* listener : listeners) listener->Before(request);
  return request;
}

void FakeFossil::Answered(DriverRequest request, std::optional<uint16_t> answer) {
  request.answer = answer;
  requests.push_back(request);
  for (RequestListener* listener : listeners) listener->After(request);
}

uint16_t FakeFossil::Initialise(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kInitialise});
  isOpen = openResult == kFossilSignature;
  everOpened = everOpened || isOpen;
  Answered(request, openResult);
  return openResult;
}

void FakeFossil::Close(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kClose});
  if (isOpen) connectionLost.clear();
  isOpen = false;
  Answered(request, std::nullopt);
}

void FakeFossil::SetLine(uint16_t port, uint8_t parameters) {
  const DriverRequest request = Asked(port, {FossilFunction::kSetLine, parameters});
  if (isOpen) lineParameters.push_back(parameters);
  Answered(request, std::nullopt);
}

void FakeFossil::SetDtr(uint16_t port, bool raised) {
  const DriverRequest request = Asked(port, raised ? kDtrUp : kDtrDown);
  if (isOpen) {
    dtrChanges.push_back(raised);
    if (!raised && dtrDropsCarrier) carrier = false;
  }
  Answered(request, std::nullopt);
}

void FakeFossil::PurgeInput(uint16_t port) {
  const DriverRequest request = Asked(port, kPurgeInput);
  if (isOpen) {
    input.clear();
    ++purges;
  }
  Answered(request, std::nullopt);
}

bool FakeFossil::Send(uint16_t port, uint8_t ch) {
  const DriverRequest request = Asked(port, {FossilFunction::kSend, ch});
  const bool taken = !isOpen || Take(ch);  // a port that is not open takes and drops it
  Answered(request, taken ? 1 : 0);
  return taken;
}

bool FakeFossil::Take(uint8_t ch) {
  ++transmits_;
  if (refuseTransmits > 0) {
    --refuseTransmits;
    return false;
  }
  if (refuseEvery > 0 && transmits_ % static_cast<uint64_t>(refuseEvery) == 0) return false;
  sent += static_cast<char>(ch);
  React();
  if (!loss.whenSent.empty() && connectionLost.empty() &&
      sent.find(loss.whenSent) != std::string::npos) {
    connectionLost = loss.why;
  }
  return true;
}

LineStatus FakeFossil::Status(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kStatus});
  uint16_t status = kStatusOutputEmpty | kStatusTransmitRoom;  // as the real driver's closed port
  if (isOpen) {
    status = kStatusTransmitRoom | 0x0008;
    if (carrier && connectionLost.empty()) status |= kStatusCarrier;
    if (!input.empty()) status |= kStatusInputWaiting;
    if (busyStatusPolls > 0) {
      --busyStatusPolls;
    } else {
      status |= kStatusOutputEmpty;
    }
  }
  Answered(request, status);
  return LineStatus{status};
}

std::optional<uint8_t> FakeFossil::Peek(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kPeek});
  std::optional<uint8_t> next;
  if (isOpen && input.empty()) {
    waiter_.AwaitInput();  // what arrives in the wait is for the next peek
  } else if (isOpen) {
    next = input.front();
  }
  Answered(request, next ? uint16_t{*next} : kFossilNothing);
  return next;
}

uint8_t FakeFossil::Read(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kRead});
  uint8_t ch = 0;
  if (isOpen && !input.empty()) {
    ch = input.front();
    input.pop_front();
  }
  Answered(request, ch);
  return ch;
}

bool FakeFossil::PeekLocalKey(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kPeekLocalKey});
  const bool waiting = keyboard_.KeyWaiting();
  Answered(request, waiting ? 0 : kFossilNothing);  // a key is waiting: 0Eh takes it
  return waiting;
}

uint16_t FakeFossil::ReadLocalKey(uint16_t port) {
  const DriverRequest request = Asked(port, {FossilFunction::kReadLocalKey});
  const uint16_t key = keyboard_.ReadKey();
  Answered(request, key);
  return key;
}

void FakeFossil::LocalWrite(uint16_t port, uint8_t ch) {
  const DriverRequest request = Asked(port, {FossilFunction::kLocalWrite, ch});
  screen_.TeletypeWrite(ch);
  Answered(request, std::nullopt);
}

}  // namespace ringstay
