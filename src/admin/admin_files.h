// File operations the operator's tools need beyond the program's own file layer:
// a lock that is known to cover the live file, and a test that a device opens.
#pragma once

#include <string>

#include "platform/dos_files.h"

namespace ringstay {

// Opens (creating when missing) and locks `hostPath` exclusively, waiting at most
// `seconds`. A file replaced by another tool while this one waited for the lock is
// opened again, so the lock always covers the file that the name now names.
FileStatus OpenLockedExclusive(const std::string& hostPath, double seconds, RandomFile& file);

// Tries to open a serial device as the program would (read-write, non-blocking, not
// as the controlling terminal) and closes it again.
FileStatus TryOpenDevice(const std::string& hostPath);

// True for a regular file that this user may execute.
bool IsExecutableFile(const std::string& hostPath);

}  // namespace ringstay
