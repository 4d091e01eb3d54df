// A DEVICE that is not a terminal: a plain stream without modem lines.
#include "platform/serial/serial_stream.h"

#include <gtest/gtest.h>

#include "platform/serial/serial_open.h"

namespace ringstay {
namespace {

TEST(StreamLine, DevNullTakesEverythingHasNoCarrierAndEndsItsInput) {
  LineOpening opening = OpenSerialLine("/dev/null");
  ASSERT_TRUE(opening.line) << opening.failure;
  SerialLine& line = *opening.line;
  const uint8_t text[] = {'A', 'T', '\r', 0xFF};
  EXPECT_EQ(line.Write(text), sizeof text);
  EXPECT_EQ(line.QueuedBytes(), 0u);
  EXPECT_FALSE(line.Carrier());
  line.SetDtr(false);
  line.SetParameters({300, 7, Parity::kEven, 2});
  line.PurgeInput();
  EXPECT_FALSE(line.Carrier());
  uint8_t into[16];
  const LineRead got = line.Read(into);
  EXPECT_EQ(got.count, 0u);
  EXPECT_TRUE(got.closed);  // so the driver stops waiting on a descriptor that is always readable
}

TEST(OpenSerialLine, MissingDeviceGivesNameAndReason) {
  LineOpening opening = OpenSerialLine("/nonexistent/ttyS7");
  EXPECT_FALSE(opening.line);
  EXPECT_EQ(opening.failure, "/nonexistent/ttyS7: No such file or directory");
}

}  // namespace
}  // namespace ringstay
