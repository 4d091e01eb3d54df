#include "platform/random/random_source_posix.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace ringstay {
namespace {

TEST(SystemRandomSourceTest, FillsWithBytesThatDifferFromOneFillToTheNext) {
  SystemRandomSource source;
  std::set<std::array<uint8_t, 16>> seen;
  for (int i = 0; i < 8; ++i) {
    std::array<uint8_t, 16> bytes{};
    ASSERT_EQ(source.Fill(bytes.data(), bytes.size()), "");
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace ringstay
