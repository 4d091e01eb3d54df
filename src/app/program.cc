// The wiring of the run's parts.
#include "app/program.h"

#include "io/local_output.h"

namespace ringstay {

Program::Program(Machine& m) : machine(m) {
  log.ReportFailuresTo([this](const std::string& text) { ShowLocal(io, text); });
  io.openFiles.push_back(&number.directoryFile);
}

}  // namespace ringstay
