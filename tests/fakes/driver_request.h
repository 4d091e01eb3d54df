// A request to the serial driver as the test fakes note it, and the ones that tests look
// for by name. Tests assert the exact sequence of requests, so the fakes keep each one
// with its function, argument, port and answer.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/serial/fossil_driver.h"

namespace ringstay {

// What a request asks: the function and its argument.
struct FossilRequest {
  FossilFunction function{};
  uint8_t argument = 0;

  // The request word: the function in the high byte, the argument in the low one.
  uint16_t word() const {
    return static_cast<uint16_t>(static_cast<unsigned>(function) << 8 | argument);
  }
  bool operator==(const FossilRequest&) const = default;
};

inline constexpr FossilRequest kDtrDown{FossilFunction::kSetDtr, 0};
inline constexpr FossilRequest kDtrUp{FossilFunction::kSetDtr, 1};
inline constexpr FossilRequest kPurgeInput{FossilFunction::kPurgeInput, 0};
inline constexpr FossilRequest kClose{FossilFunction::kClose, 0};
constexpr FossilRequest SendOf(char ch) {
  return FossilRequest{FossilFunction::kSend, static_cast<uint8_t>(ch)};
}

// One request as the driver was asked it, and what it answered.
struct DriverRequest {
  FossilRequest asked;
  uint16_t port = 0;
  // The driver's answer word; none while it is being answered, and for a request that
  // answers nothing.
  std::optional<uint16_t> answer;
};

// Sees each request of the scripted driver before it is answered, and again with its
// answer: a test's clock, recorder or far end that acts at a given request.
class RequestListener {
 public:
  virtual ~RequestListener() = default;
  virtual void Before(const DriverRequest&) {}
  virtual void After(const DriverRequest&) {}
};

}  // namespace ringstay
