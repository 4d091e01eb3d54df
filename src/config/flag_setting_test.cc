// The flag lines' rule, character by character.
#include "config/flag_setting.h"

#include <gtest/gtest.h>

#include "fixtures/scenario.h"

namespace ringstay {
namespace {

TEST(ApplyFlagSpec, EachCharacterDecidesItsBitFromTheLowest) {
  const struct {
    std::string spec;
    uint8_t current;
    uint8_t expected;
  } cases[] = {
      {"XN-NNNN1", 0xF0, 0xF1},
      {"XXXXXXXX", 0x00, 0xFF},
      {"11111111", 0x5A, 0xFF},
      {"--------", 0xFF, 0x00},
      {"00000000", 0xFF, 0x00},
      {"NNNNNNNN", 0xA5, 0xA5},
      {"NNNNNNNN", 0x00, 0x00},
      {"X", 0xFF, 0x01},    // bits no character reaches are cleared
      {"x-n", 0xFF, 0x05},  // taken as X-N
      {"x-n", 0x00, 0x01},
      {"", 0xFF, 0x00},
      {"--XXXXXXXX", 0x00, 0xFF},  // only the last eight characters count
      {"XXNNNNNNNN", 0x00, 0x00},
      {"?N*N", 0x0F, 0x0F},  // any other character keeps its bit, as N does
      {" X", 0x00, 0x02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(ApplyFlagSpec(c.spec, c.current), c.expected);
  }
}

}  // namespace
}  // namespace ringstay
