// The wiring of the run's parts.
#include "app/program.h"

#include "io/caller_output.h"

namespace ringstay {

Program::Program(Machine& m) : machine(m) {
  log.ReportFailuresTo([this](const std::string& text) {
    // Shown in clear even while a password is being read.
    const int16_t masked = maskedEcho;
    maskedEcho = 0;
    ShowLocal(*this, text);
    maskedEcho = masked;
  });
}

}  // namespace ringstay
