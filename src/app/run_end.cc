// The exit routine, open-or-abort and the abort routine.
#include "app/run_end.h"

#include "console/status_screen.h"
#include "io/caller_output.h"
#include "io/port.h"
#include "log/log_writer.h"
#include "support/local_console.h"

namespace ringstay {

namespace {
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
[[noreturn]] void CouldNotOpen(Program& p) {
  ShowLocal(p, std::string(kCrLf) + "Could not open " + p.abortDetail + " - aborting run." + kCrLf);
  if (p.abortDetail != p.configPath) AbortRoutine(p);
  p.port.Close();
  ExitRun(p, 1);
}
}  // namespace

TextReader OpenOrAbort(Program& p) {
  TextReader file;
  if (FileExists(p.machine, p.abortDetail) &&
      file.Open(p.machine.files.HostPath(p.abortDetail)).ok()) {
    return file;
  }
  CouldNotOpen(p);
}

void RequireReadable(Program& p) {
  if (!FileExists(p.machine, p.abortDetail)) CouldNotOpen(p);
}

void AbortOnFileError(Program& p, const std::string& name, const std::string& reason) {
  ShowLocal(p, std::string(kCrLf) + reason + kCrLf);
  p.abortDetail = name;
  AbortRoutine(p);
  p.port.Close();
  ExitRun(p, 1);
}

void AbortRun(Program& p, const std::string& detail) {
  p.abortDetail = detail;
  AbortRoutine(p);
  p.port.Close();
  ExitRun(p, 1);
}

void AbortRoutine(Program& p) {
  p.port.SendToModem("\a");
  p.port.WaitOutputSent();
  SendToCaller(p, std::string(kCrLf) + "Ringstay is aborting... Please notify the Sysop." + kCrLf);
  p.port.WaitOutputSent();
  AbortLogEntries(p);
}

void AbortLogEntries(Program& p) {
  p.logText = "ABORTED - " + p.abortSubject;
  p.logMark = '!';
  WriteLogEntry(p);
  p.logText = "ERROR: " + p.abortDetail;
  WriteLogEntry(p);
}

}  // namespace ringstay
