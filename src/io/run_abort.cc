// Open-or-abort and the abort routine.
#include "io/run_abort.h"

#include "io/caller_output.h"
#include "platform/files/text_reader.h"
#include "support/local_console.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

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
