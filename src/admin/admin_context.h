// What every command of the operator's tools is given by its caller: where to write,
// where relative names start, and the date.
#pragma once

#include <ostream>
#include <string>

#include "platform/time/clock.h"

namespace ringstay {

inline constexpr int kExitOk = 0;
inline constexpr int kExitWarning = 1;  // warnings, nothing found, or a refused change
inline constexpr int kExitFailure = 2;  // a file that cannot be read, or a usage error

struct AdminContext {
  std::ostream& out;
  std::ostream& err;
  std::string folder;      // relative names are taken from here; "" is the current directory
  DateTime today;          // for dates that default to today
  double lockSeconds = 5;  // longest wait for a file lock
};

}  // namespace ringstay
