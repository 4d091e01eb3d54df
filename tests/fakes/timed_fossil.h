// A driver in front of the scripted one that notes the virtual time of every request,
// so a test can tell how far apart two modem commands went out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_fossil.h"

namespace ringstay {

class TimedFossil : public FossilDriver {
 public:
  TimedFossil(FakeFossil& inner, FakeClock& clock) : inner_(inner), clock_(clock) {}

  struct Stamp {
    uint16_t request;
    uint32_t tick;  // the clock when the request was made
  };

  uint16_t Call(uint16_t request, uint16_t port) override {
    stamps.push_back(Stamp{request, clock_.ticks});
    while (!arrivals_.empty() && arrivals_.front().first <= clock_.ticks) {
      inner_.pending += arrivals_.front().second;
      arrivals_.erase(arrivals_.begin());
    }
    return inner_.Call(request, port);
  }
  // `text` arrives on the line at the first wait once the clock reaches `tick`; calls
  // are made in the order of their ticks.
  void ArriveAt(uint32_t tick, const std::string& text) { arrivals_.emplace_back(tick, text); }
  std::string OpenFailureReason() const override { return inner_.OpenFailureReason(); }
  std::string ConnectionLost() const override { return inner_.ConnectionLost(); }

  // Index of the first request at or after `from` equal to `request`, or stamps.size().
  size_t Find(uint16_t request, size_t from = 0) const {
    for (size_t i = from; i < stamps.size(); ++i) {
      if (stamps[i].request == request) return i;
    }
    return stamps.size();
  }
  // Index of the last request before `before` equal to `request`, or stamps.size().
  size_t FindLast(uint16_t request, size_t before) const {
    for (size_t i = before; i-- > 0;) {
      if (stamps[i].request == request) return i;
    }
    return stamps.size();
  }
  // Index of the request that offered the last character of `text`, sent as one run of
  // transmit requests at or after `from`; stamps.size() when it was not sent.
  size_t FindSent(const std::string& text, size_t from = 0) const {
    std::string offered;
    std::vector<size_t> at;
    for (size_t i = from; i < stamps.size(); ++i) {
      if ((stamps[i].request >> 8) != 0x0B) continue;
      offered += static_cast<char>(stamps[i].request & 0xFF);
      at.push_back(i);
    }
    const size_t found = offered.find(text);
    if (found == std::string::npos || text.empty()) return stamps.size();
    return at[found + text.size() - 1];
  }
  // The characters offered for transmission by the requests in [from, to).
  std::string Transmitted(size_t from, size_t to) const {
    std::string text;
    for (size_t i = from; i < to && i < stamps.size(); ++i) {
      if ((stamps[i].request >> 8) == 0x0B) text += static_cast<char>(stamps[i].request & 0xFF);
    }
    return text;
  }

  std::vector<Stamp> stamps;

 private:
  FakeFossil& inner_;
  FakeClock& clock_;
  std::vector<std::pair<uint32_t, std::string>> arrivals_;
};

}  // namespace ringstay
