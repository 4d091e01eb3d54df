// Random bytes from the system, for what must not be guessed (a texted code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ringstay {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills `bytes` with `count` random bytes. Empty on success, else why it could not.
  virtual std::string Fill(uint8_t* bytes, size_t count) = 0;
};

}  // namespace ringstay
