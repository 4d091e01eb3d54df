// Runs the operator's shell on the terminal.
#pragma once

#include "platform/shell.h"

namespace ringstay {

class PosixShell : public Shell {
 public:
  std::string Run(const std::string& program, const std::string& tail) override;
};

}  // namespace ringstay
