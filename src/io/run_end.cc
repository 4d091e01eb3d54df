// The exit routine, open-or-abort and the abort routine.
#include "io/run_end.h"

#include "io/caller_output.h"
#include "io/text_window.h"
#include "support/delay.h"
#include "support/local_console.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// How long the reason of an end by fault stays before the screen goes back to the BBS:
// 3 seconds of the program's pauses.
constexpr uint32_t kReasonHoldTicks = 3 * kPauseTicksPerSecond;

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

[[noreturn]] void CouldNotOpen(Spine& io, const std::string& name) {
  const std::string reason = OpenFailure(io, name);
  const FaultReason shown{"Could not open " + name + " - aborting run.", reason};
  ShowFault(io, shown);
  if (name != io.configPath) AbortRoutine(io, Abort{"", name, false, reason});
  EndRun(io, ExitCode::kFileError, Line::kKeep, shown);
}

}  // namespace

std::string OpenFailure(Spine& io, const std::string& name) {
  TextReader probe;
  const FileStatus opened = probe.Open(io.machine.files, io.machine.files.HostPath(name));
  return opened.ok() ? name + ": cannot be read" : opened.error;
}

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

TextReader OpenOrAbort(Spine& io, const std::string& name) {
  TextReader file;
  if (FileExists(io.machine, name) &&
      file.Open(io.machine.files, io.machine.files.HostPath(name)).ok()) {
    return file;
  }
  CouldNotOpen(io, name);
}

void RequireReadable(Spine& io, const std::string& name) {
  if (!FileExists(io.machine, name)) CouldNotOpen(io, name);
}

void AbortOnFileError(Spine& io, const std::string& name, const std::string& reason) {
  ShowFault(io, {reason});
  AbortRun(io, Abort{"", name, false, reason}, {reason});
}

void AbortRun(Spine& io, const Abort& abort) { AbortRun(io, abort, {abort.detail}); }

void AbortRun(Spine& io, const Abort& abort, const FaultReason& shown) {
  AbortRoutine(io, abort);
  EndRun(io, ExitCode::kFileError, Line::kKeep, shown);
}

void AbortRoutine(Spine& io, const Abort& abort) {
  io.port.SendToModem("\a");
  io.port.WaitOutputSent();
  SendAndDrain(io, std::string(kCrLf) + "Ringstay is aborting... Please notify the Sysop." + kCrLf);
  AbortLogEntries(io, abort);
}

void AbortLogEntries(Spine& io, const Abort& abort) {
  // An outcome decided but not yet written is never written now: its caller suffix goes
  // to the abort's entry instead.
  const bool withCaller = abort.withCaller || io.log.stagedWithCaller();
  io.log.Write(LogEntry{'!', "ABORTED - " + abort.subject, withCaller});
  const std::string why = abort.reason.empty() ? "" : " - " + abort.reason;
  io.log.Write(LogEntry{' ', "ERROR: " + abort.detail + why, false});
}

}  // namespace ringstay
