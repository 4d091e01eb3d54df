// The random source on Linux: getrandom, the kernel's generator.
#pragma once

#include "platform/random/random_source.h"

namespace ringstay {

class SystemRandomSource : public RandomSource {
 public:
  std::string Fill(uint8_t* bytes, size_t count) override;
};

}  // namespace ringstay
