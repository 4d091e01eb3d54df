// File operations the operator's tools need beyond the program's own file layer:
// a lock that is known to cover the live file, and a look at what a device is.
#pragma once

#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/random_file.h"

namespace ringstay {

// Opens (creating when missing) and locks `hostPath` of `files` exclusively, waiting at
// most `seconds`. A file replaced by another tool while this one waited for the lock is
// opened again, so the lock always covers the file that the name now names.
FileStatus OpenLockedExclusive(const DosFiles& files, const std::string& hostPath, double seconds,
                               RandomFile& file);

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

// What this user may do with a file that a run writes, found from the rights alone:
// nothing is opened for writing, nothing created.
struct WriteAccess {
  bool exists = false;      // a file (or anything else) is there under the name
  std::string fileError;    // why it may not be opened for writing; "" when it may
  std::string readError;    // why it may not be read; "" when it may
  std::string folder;       // the folder it is (or would be) in
  std::string folderError;  // why no file can be made there; "" when one can
  // A save may write a temporary file beside it and rename that over it (the owner's
  // right, one link, a folder that takes new files); otherwise it writes in place.
  bool replaceable = false;
};

// For `hostPath` as the program names it; a symbolic link counts as the file it names.
WriteAccess ProbeWriteAccess(const std::string& hostPath);
// The user this program runs as: "bbs (uid 1001)".
std::string CurrentUser();

}  // namespace ringstay
