// The start rules of the host's connection and of DOOR32.SYS.
#include "app/host_line.h"

#include "io/run_abort.h"
#include "io/run_end.h"
#include "platform/files/whole_file.h"
#include "platform/serial/serial_open.h"
#include "record/door32_sys.h"
#include "record/drop_file.h"
#include "support/local_console.h"

namespace ringstay {

namespace {

// No line is open yet: the reason goes to the screen, the log and standard error.
[[noreturn]] void RefuseStart(Spine& io, const std::string& detail) {
  const FaultReason shown{detail};
  ShowFault(io, shown);
  AbortLogEntries(io, Abort{"", detail});
  EndRun(io, ExitCode::kFileError, Line::kKeep, shown);
}

std::string Door32Line(Spine& io) {
  const std::string& name = io.settings.EXITINFOPATH;
  if (!IsDoor32SysName(name)) {
    RefuseStart(io, "DEVICE DOOR32 takes the caller's line from DOOR32.SYS, but EXITINFOPATH is " +
                        name);
  }
  RequireReadable(io, name);
  std::string bytes;
  const FileStatus status =
      ReadFilePrefix(io.machine.files, io.machine.files.HostPath(name), kDropFileReadLimit, bytes);
  if (!status.ok()) AbortOnFileError(io, name, "Could not read " + name + " - " + status.error);
  const Door32Connection connection = Door32ConnectionOf(bytes);
  if (!connection.commType) {
    RefuseStart(io, name + ": line 1, the comm type, is \"" + connection.commTypeLine +
                        "\", not 0 (local), 1 (serial) or 2 (telnet)");
  }
  switch (*connection.commType) {
    case Door32CommType::kLocal:
      return kStdioLineName;
    case Door32CommType::kSerial:
      RefuseStart(io, name + ": comm type 1 (a serial port) is not served by DEVICE DOOR32: "
                             "name the port with DEVICE instead");
    case Door32CommType::kTelnet:
      break;
  }
  if (connection.handle < 0) {
    RefuseStart(io, name + ": line 2, the comm handle, holds no socket descriptor");
  }
  return SocketLineName(connection.handle);
}

}  // namespace

std::string StartOnHostLine(Spine& io) {
  const Settings& s = io.settings;
  const HostLine line = s.hostLine();
  const std::string device = line == HostLine::kStdio ? "DEVICE STDIO" : "DEVICE DOOR32";
  if (line != HostLine::kNone && s.VERIFYBY == VerifyBy::kCallBack) {
    RefuseStart(io, device + " cannot call back: the caller is on the BBS's own "
                             "connection; set VERIFYBY TEXT");
  }
  if (IsDoor32SysName(s.EXITINFOPATH) && s.VALIDCOMMAND.empty()) {
    RefuseStart(io, "DOOR32.SYS is never read back by the BBS: set VALIDCOMMAND to carry "
                    "the upgrade to it");
  }
  switch (line) {
    case HostLine::kNone:
      return {};
    case HostLine::kStdio:
      return kStdioLineName;
    case HostLine::kDoor32:
      return Door32Line(io);
  }
  return {};
}

}  // namespace ringstay
