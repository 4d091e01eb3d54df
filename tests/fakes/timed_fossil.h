// Notes the virtual time of every request of the scripted driver, as it is made, so a
// test can tell how far apart two modem commands went out; and lets text arrive on the
// line at a given tick.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fakes/driver_request.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_fossil.h"

namespace ringstay {

class TimedFossil : public RequestListener {
 public:
  TimedFossil(FakeFossil& fossil, FakeClock& clock) : fossil_(fossil), clock_(clock) {
    fossil_.listeners.push_back(this);
  }
  TimedFossil(const TimedFossil&) = delete;
  TimedFossil& operator=(const TimedFossil&) = delete;

  struct Stamp {
    FossilRequest asked;
    uint32_t tick;  // the clock when the request was made
  };

  void Before(const DriverRequest& request) override {
    stamps.push_back(Stamp{request.asked, clock_.ticks});
    while (!arrivals_.empty() && arrivals_.front().first <= clock_.ticks) {
      fossil_.pending += arrivals_.front().second;
      arrivals_.erase(arrivals_.begin());
    }
  }
  // `text` arrives on the line at the first wait once the clock reaches `tick`; calls
  // are made in the order of their ticks.
  void ArriveAt(uint32_t tick, const std::string& text) { arrivals_.emplace_back(tick, text); }

  // Index of the first request at or after `from` that asks `asked`, or stamps.size().
  size_t Find(FossilRequest asked, size_t from = 0) const {
    for (size_t i = from; i < stamps.size(); ++i) {
      if (stamps[i].asked == asked) return i;
    }
    return stamps.size();
  }
  // Index of the last request before `before` that asks `asked`, or stamps.size().
  size_t FindLast(FossilRequest asked, size_t before) const {
    for (size_t i = before; i-- > 0;) {
      if (stamps[i].asked == asked) return i;
    }
    return stamps.size();
  }
  // Index of the request that offered the last character of `text`, sent as one run of
  // send requests at or after `from`; stamps.size() when it was not sent.
  size_t FindSent(const std::string& text, size_t from = 0) const {
    std::string offered;
    std::vector<size_t> at;
    for (size_t i = from; i < stamps.size(); ++i) {
      if (stamps[i].asked.function != FossilFunction::kSend) continue;
      offered += static_cast<char>(stamps[i].asked.argument);
      at.push_back(i);
    }
    const size_t found = offered.find(text);
    if (found == std::string::npos || text.empty()) return stamps.size();
    return at[found + text.size() - 1];
  }
  // The characters offered for sending by the requests in [from, to).
  std::string Transmitted(size_t from, size_t to) const {
    std::string text;
    for (size_t i = from; i < to && i < stamps.size(); ++i) {
      if (stamps[i].asked.function == FossilFunction::kSend) {
        text += static_cast<char>(stamps[i].asked.argument);
      }
    }
    return text;
  }

  std::vector<Stamp> stamps;

 private:
  FakeFossil& fossil_;
  FakeClock& clock_;
  std::vector<std::pair<uint32_t, std::string>> arrivals_;
};

}  // namespace ringstay
