// Runs the operator's command processor interactively on the terminal.
#pragma once

#include <string>

namespace ringstay {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs `program` with the command tail `tail` (may be empty) and waits for it.
  // Returns an empty text on success, else why it could not be started.
  virtual std::string Run(const std::string& program, const std::string& tail) = 0;
};

}  // namespace ringstay
