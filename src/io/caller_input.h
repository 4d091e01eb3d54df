// Every answer is read here, with echo, time-out and carrier watch.
#pragma once

#include <string>

#include "app/program.h"

namespace ringstay {

// Up to 16 characters, upper-cased, normally ending in the CR that finished them.
std::string ReadLine(Program& p);
// The input loop of ReadLine ending after the first key of any kind (Hit Any Key).
void WaitForAnyKey(Program& p);
// Returns only while the carrier is present (or in local mode); ends the run with 9.
void CheckCarrier(Program& p);

}  // namespace ringstay
