// The real environment: the strings the process was started with.
#include "platform/process/environment.h"

extern char** environ;

namespace ringstay {

std::vector<std::string> ProcessEnvironment::Strings() const {
  std::vector<std::string> strings;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    strings.emplace_back(*entry);
  }
  return strings;
}

}  // namespace ringstay
