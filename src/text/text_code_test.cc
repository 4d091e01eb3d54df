#include "text/text_code.h"

#include <gtest/gtest.h>

#include <deque>

namespace ringstay {
namespace {

class QueuedBytes : public RandomSource {
 public:
  std::string Fill(uint8_t* bytes, size_t count) override {
    if (!failure.empty()) return failure;
    for (size_t i = 0; i < count; ++i) {
      bytes[i] = queued.front();
      queued.pop_front();
    }
    return {};
  }
  void Queue(uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
      queued.push_back(static_cast<uint8_t>(word >> shift));
  }
  std::deque<uint8_t> queued;
  std::string failure;
};

TEST(TextCodeTest, SixDigitsOfTheWordAndNoneAboveTheLastWholeMillion) {
  EXPECT_EQ(CodeOfWord(0), "000000");
  EXPECT_EQ(CodeOfWord(42), "000042");
  EXPECT_EQ(CodeOfWord(1999999), "999999");
  EXPECT_EQ(CodeOfWord(4293999999u), "999999");
  EXPECT_EQ(CodeOfWord(4294000000u), std::nullopt);
  EXPECT_EQ(CodeOfWord(UINT32_MAX), std::nullopt);
}

TEST(TextCodeTest, AWordAboveTheLastMillionIsDrawnAgain) {
  QueuedBytes random;
  random.Queue(4294967295u);
  random.Queue(4294000000u);
  random.Queue(123456789u);
  std::string failure;
  EXPECT_EQ(DrawCode(random, failure), "456789");
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(random.queued.empty());
  random.failure = "getrandom: Function not implemented";
  EXPECT_EQ(DrawCode(random, failure), "");
  EXPECT_EQ(failure, "getrandom: Function not implemented");
}

TEST(TextCodeTest, OnlyTheSameDigitsAreTheCode) {
  EXPECT_TRUE(SameCode("012345", "012345"));
  EXPECT_FALSE(SameCode("012346", "012345"));
  EXPECT_FALSE(SameCode("01234", "012345"));
  EXPECT_FALSE(SameCode("0123456", "012345"));
  EXPECT_FALSE(SameCode("", "012345"));
}

}  // namespace
}  // namespace ringstay
