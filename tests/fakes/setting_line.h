// A configuration line applied to settings, for tests that give a word-valued setting as
// the sysop writes it ("DOSSHELL Y") rather than by what the program makes of it.
#pragma once

#include <cstdint>
#include <string>

#include "config/config_reader.h"

namespace ringstay {

// As the configuration reader applies it; a flag line finds a caller without flags.
inline void ApplySettingLine(Settings& settings, const std::string& line) {
  struct NoFlags : FlagSource {
    uint8_t CurrentFlags(const Settings&, int) override { return 0; }
  } noFlags;
  ApplyConfigurationLine(settings, line, noFlags);
}

}  // namespace ringstay
