// The exit routine.
#include "io/run_end.h"

#include "io/local_output.h"
#include "io/text_window.h"
#include "platform/files/random_file.h"
#include "support/delay.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// How long the reason of an end by fault stays before the screen goes back to the BBS:
// 3 seconds of the program's pauses.
constexpr uint32_t kReasonHoldTicks = 3 * kPauseTicksPerSecond;

// Runs before RunEnded is thrown, on both ways out of the run below.
void CloseFiles(Spine& io) {
  for (RandomFile* file : io.openFiles) file->Close();
}

// The sysop's time to read the reason. Keys typed before the end are no answer to it; a
// stop gives way at once, as in every pause, since the BBS (or the sysop) wants the node.
void HoldReason(Machine& m) {
  if (m.stop.raised) return;
  while (m.keyboard.ReadKey() != 0 || m.keyboard.TakeHotKey() != 0) {
  }
  const uint32_t start = m.clock.Ticks();
  while (TicksBetween(start, m.clock.Ticks()) < kReasonHoldTicks && !m.stop.raised) {
    if (m.keyboard.KeyWaiting()) {
      m.keyboard.ReadKey();
      return;
    }
    if (m.keyboard.TakeHotKey() != 0) return;
  }
}

}  // namespace

void ExitRun(Spine& io, ExitCode code) {
  CloseFiles(io);
  if (io.settings.direct()) ClearTextWindow(io);
  throw RunEnded{static_cast<int>(code), {}};
}

void ExitRun(Spine& io, ExitCode code, const FaultReason& reason) {
  CloseFiles(io);
  HoldReason(io.machine);
  throw RunEnded{static_cast<int>(code), reason};
}

void EndRun(Spine& io, ExitCode code, Line line) {
  // Hanging up goes through the driver, so it has to come before the port is closed.
  if (line == Line::kHangUp) io.port.HangUp();
  io.port.Close();
  ExitRun(io, code);
}

void EndRun(Spine& io, ExitCode code, Line line, const FaultReason& reason) {
  if (line == Line::kHangUp) io.port.HangUp();
  io.port.Close();
  ExitRun(io, code, reason);
}

void ShowFault(Spine& io, const FaultReason& reason) {
  std::string text = kCrLf;
  for (const std::string& line : reason) text += line + kCrLf;
  ShowLocal(io, text);
}

void EndValidated(Spine& io) {
  CloseFiles(io);
  throw RunEnded{static_cast<int>(ExitCode::kValidated), {}};
}

}  // namespace ringstay
