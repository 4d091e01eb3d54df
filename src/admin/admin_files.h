// File operations the operator's tools need beyond the program's own file layer:
// a lock that is known to cover the live file, and a look at what a device is.
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace ringstay {

// Opens (creating when missing) and locks `hostPath` exclusively, waiting at most
// `seconds`. A file replaced by another tool while this one waited for the lock is
// opened again, so the lock always covers the file that the name now names.
FileStatus OpenLockedExclusive(const std::string& hostPath, double seconds, RandomFile& file);

enum class DeviceKind {
  kModemLines,      // a serial port: carrier and DTR can be read and set
  kNoModemLines,    // a terminal that has none (a virtual console, say)
  kPseudoTerminal,  // a terminal with nothing behind it but another program
  kNotTerminal,     // a file, /dev/null, a pipe: a plain byte stream
};

struct DeviceProbe {
  FileStatus status;  // not ok: the device cannot be opened, and `kind` means nothing
  DeviceKind kind = DeviceKind::kNotTerminal;
};

// Opens a serial device as the program would (read-write, non-blocking, not as the
// controlling terminal), tells what kind of line it is, and closes it again; none of
// its settings is changed.
DeviceProbe ProbeDevice(const std::string& hostPath);

// True for a regular file that this user may execute.
bool IsExecutableFile(const std::string& hostPath);

}  // namespace ringstay
