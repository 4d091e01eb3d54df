// Every answer is read here, with echo, time-out and carrier watch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/spine.h"

namespace ringstay {

// How the keys of a line are echoed to the caller and the local screen: as typed, as
// stars (the password), or as typed to the caller and as stars on the local screen (a
// texted code, which the sysop must not see).
enum class Echo { kPlain, kMasked, kHiddenLocally };

// Up to 16 characters, upper-cased, normally ending in the CR that finished them.
std::string ReadLine(Spine& io, Echo echo = Echo::kPlain);
// ReadLine with a time of its own instead of USERTIMEOUT: the line, or nothing once
// `ticks` of the clock have passed since tick `start` (the run goes on).
std::optional<std::string> ReadLineWithin(Spine& io, Echo echo, uint32_t start, uint32_t ticks);
// The input loop of ReadLine ending after the first key of any kind (Hit Any Key).
void WaitForAnyKey(Spine& io);
// Returns only while the carrier is present (or in local mode); ends the run with 9.
void CheckCarrier(Spine& io);
// The end of a caller who has gone (the carrier lost, the host's connection closed or
// hung up): "Lost Carrier", code 9, and the port server's reason where it gave one.
[[noreturn]] void EndForLostLine(Spine& io);
// After a key read from the line: on a port served over the network, with a caller on
// line, a CR is looked past for the modem's own CR LF "NO CARRIER" CR LF, which the port
// server's carrier report may follow a second later. Those words end the run as a lost
// carrier whatever the report says; other bytes are read next, as they came.
void CheckModemWords(Spine& io, uint8_t received);
// Returns only while the connection to a port server holds (or the line has none); ends
// the run with 9 at once, the reason logged. For the waits with no caller on line.
void CheckConnection(Spine& io);
// The caller's time to answer counts from now: at the start of every line, and again
// when a chat or shell gives the line back.
void RestartInputClock(Spine& io);

}  // namespace ringstay
