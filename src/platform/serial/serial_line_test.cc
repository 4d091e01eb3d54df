// Decoding of the FOSSIL line-parameter byte.
#include "platform/serial/serial_line.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

TEST(DecodeLineParameters, ReadsSpeedParityStopBitsAndWordLength) {
  struct Row {
    uint8_t byte;
    LineParameters expected;
  };
  const Row rows[] = {
      {0x43, {300, 8, Parity::kNone, 1}},   {0x63, {600, 8, Parity::kNone, 1}},
      {0x83, {1200, 8, Parity::kNone, 1}},  {0xA3, {2400, 8, Parity::kNone, 1}},
      {0xC3, {4800, 8, Parity::kNone, 1}},  {0xE3, {9600, 8, Parity::kNone, 1}},
      {0x03, {19200, 8, Parity::kNone, 1}}, {0x23, {38400, 8, Parity::kNone, 1}},
      {0x1A, {19200, 7, Parity::kEven, 1}}, {0x0D, {19200, 6, Parity::kOdd, 2}},
      {0x10, {19200, 5, Parity::kNone, 1}},  // parity 10 is none, as 00
      {0xE7, {9600, 8, Parity::kNone, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    const auto decoded = DecodeLineParameters(row.byte);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, row.expected);
  }
}

TEST(DecodeLineParameters, ZeroAsksForNothing) {
  // A connection rate without a byte of its own must not turn the line into 5 bits.
  EXPECT_FALSE(DecodeLineParameters(0x00).has_value());
}

}  // namespace
}  // namespace ringstay
