// The exit routine, open-or-abort and the abort routine.
#include "app/run_end.h"

#include "console/status_screen.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "log/log_writer.h"
#include "support/local_console.h"

namespace ringstay {

namespace {
// Ends a run from any depth by throwing RunEnded, which main turns into the process exit code. The
// failure paths share one order: tell the screen, run AbortRoutine while the port can still carry
// the message, close the port, then leave through ExitRun. EndValidated is the separate way out
// for code 0 and leaves the text window as it is.
void CloseFiles(Program& p) { p.directoryFile.Close(); }
}  // namespace

void ExitRun(Program& p, int code) {
  CloseFiles(p);
  if (p.settings.direct()) ClearTextWindow(p);
  throw RunEnded{code};
}

void EndValidated(Program& p) {
  CloseFiles(p);
  throw RunEnded{0};
}

namespace {
[[noreturn]] void CouldNotOpen(Program& p, const std::string& name) {
  ShowLocal(p, std::string(kCrLf) + "Could not open " + name + " - aborting run." + kCrLf);
  // The port and log settings come from the configuration, so when that file itself is the one
  // that cannot be opened, only the screen is told.
  if (name != p.configPath) AbortRoutine(p, Abort{"", name});
  p.port.Close();
  ExitRun(p, 1);
}
}  // namespace

TextReader OpenOrAbort(Program& p, const std::string& name) {
  TextReader file;
  if (FileExists(p.machine, name) && file.Open(p.machine.files.HostPath(name)).ok()) return file;
  // Reached both when the name is not found and when the open fails. CouldNotOpen does not return,
  // so no value is needed after it.
  CouldNotOpen(p, name);
}

void RequireReadable(Program& p, const std::string& name) {
  if (!FileExists(p.machine, name)) CouldNotOpen(p, name);
}

void AbortOnFileError(Program& p, const std::string& name, const std::string& reason) {
  ShowLocal(p, std::string(kCrLf) + reason + kCrLf);
  // The log gets only the file name; the full reason goes to the screen alone.
  AbortRoutine(p, Abort{"", name});
  p.port.Close();
  ExitRun(p, 1);
}

// Shows no reason on the screen, so callers such as RequireKnownPassword do that first.
void AbortRun(Program& p, const Abort& abort) {
  AbortRoutine(p, abort);
  p.port.Close();
  ExitRun(p, 1);
}

void AbortRoutine(Program& p, const Abort& abort) {
  p.port.SendToModem("\a");
  // Each wait lets the text leave before the next step, as the callers close the port right after
  // this routine.
  p.port.WaitOutputSent();
  SendToCaller(p, std::string(kCrLf) + "Ringstay is aborting... Please notify the Sysop." + kCrLf);
  p.port.WaitOutputSent();
  AbortLogEntries(p, abort);
}

void AbortLogEntries(Program& p, const Abort& abort) {
  // An outcome decided but not yet written is never written now: its caller suffix goes
  // to the abort's entry instead.
  const bool withCaller = abort.withCaller || p.log.stagedWithCaller();
  p.log.Write(LogEntry{'!', "ABORTED - " + abort.subject, withCaller});
  p.log.Write(LogEntry{' ', "ERROR: " + abort.detail, false});
}

}  // namespace ringstay
