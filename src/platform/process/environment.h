// The process environment, read through an interface so tests can set COMSPEC.
#pragma once

#include <string>
#include <vector>

namespace ringstay {

class Environment {
 public:
  virtual ~Environment() = default;
  // The strings in order, each "NAME=value".
  virtual std::vector<std::string> Strings() const = 0;
};

class ProcessEnvironment : public Environment {
 public:
  std::vector<std::string> Strings() const override;
};

}  // namespace ringstay
