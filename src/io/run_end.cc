// The exit routine, open-or-abort and the abort routine.
#include "io/run_end.h"

#include "io/caller_output.h"
#include "io/text_window.h"
#include "support/local_console.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// Runs before RunEnded is thrown, on both ways out of the run below.
void CloseFiles(Spine& io) {
  for (RandomFile* file : io.openFiles) file->Close();
}

[[noreturn]] void CouldNotOpen(Spine& io, const std::string& name) {
  ShowLocal(io, std::string(kCrLf) + "Could not open " + name + " - aborting run." + kCrLf);
  // Without the configuration the port number is not known yet, so a missing configuration file
  // skips the messages to the caller and the log.
  if (name != io.configPath) AbortRoutine(io, Abort{"", name});
  EndRun(io, ExitCode::kFileError, Line::kKeep);
}

}  // namespace

void ExitRun(Spine& io, ExitCode code) {
  CloseFiles(io);
  if (io.settings.direct()) ClearTextWindow(io);
  throw RunEnded{static_cast<int>(code)};
}

void EndRun(Spine& io, ExitCode code, Line line) {
  // Hanging up goes through the driver, so it has to come before the port is closed.
  if (line == Line::kHangUp) io.port.HangUp();
  io.port.Close();
  ExitRun(io, code);
}

// Unlike ExitRun, this leaves the text window as it is.
void EndValidated(Spine& io) {
  CloseFiles(io);
  throw RunEnded{static_cast<int>(ExitCode::kValidated)};
}

TextReader OpenOrAbort(Spine& io, const std::string& name) {
  TextReader file;
  if (FileExists(io.machine, name) && file.Open(io.machine.files.HostPath(name)).ok()) {
    return file;
  }
  // Does not return, so a reader handed back above is open.
  CouldNotOpen(io, name);
}

// Tests only that the file exists; a failing read is left to the caller to report.
void RequireReadable(Spine& io, const std::string& name) {
  if (!FileExists(io.machine, name)) CouldNotOpen(io, name);
}

void AbortOnFileError(Spine& io, const std::string& name, const std::string& reason) {
  ShowLocal(io, std::string(kCrLf) + reason + kCrLf);
  // The screen gets the full reason, the log only the file name.
  AbortRun(io, Abort{"", name});
}

void AbortRun(Spine& io, const Abort& abort) {
  AbortRoutine(io, abort);
  EndRun(io, ExitCode::kFileError, Line::kKeep);
}

void AbortRoutine(Spine& io, const Abort& abort) {
  io.port.SendToModem("\a");
  io.port.WaitOutputSent();
  SendToCaller(io, std::string(kCrLf) + "Ringstay is aborting... Please notify the Sysop." + kCrLf);
  // Lets the message drain before AbortRun closes the port.
  io.port.WaitOutputSent();
  AbortLogEntries(io, abort);
}

void AbortLogEntries(Spine& io, const Abort& abort) {
  // An outcome decided but not yet written is never written now: its caller suffix goes
  // to the abort's entry instead.
  const bool withCaller = abort.withCaller || io.log.stagedWithCaller();
  // With an empty subject and the detail "exitinfo.bbs", the entries read "ABORTED - " and "ERROR:
  // exitinfo.bbs".
  io.log.Write(LogEntry{'!', "ABORTED - " + abort.subject, withCaller});
  io.log.Write(LogEntry{' ', "ERROR: " + abort.detail, false});
}

}  // namespace ringstay
