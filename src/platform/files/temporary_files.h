// The temporary files that whole-file writes make beside the file they are for: named
// after it, so that one left behind by a killed save tells a sysop what it is
// ("EXITINFO.BBS.ringstay-save-k3x9qa"), and cleared away once no save can still be
// writing it.
#pragma once

#include <string>

#include "platform/files/file_descriptor.h"
#include "platform/files/file_system.h"

namespace ringstay {

// Creates a new temporary file in the folder of `path`, with the mode that any new file
// gets there (0666 less the umask), open for writing. False with errno set.
bool CreateTemporaryBeside(FileSystem& system, const std::string& path, std::string& temporary,
                           FileDescriptor& file);
// Removes a temporary file; an unlink that fails (EINTR, a passing I/O error) is tried
// again, so that the file does not stay beside the one it was for.
void RemoveTemporary(FileSystem& system, const std::string& temporary);
// Removes the temporary files that killed saves of `path` left beside it, once no save
// can still be writing them. One that is a second link to the file itself is the
// remains of a creation whose last unlink failed: it is finished, and every append to
// the file refreshes its time, so it is removed whatever its age (another process's
// creation that has just linked its own finds it gone, which is all it wanted).
void RemoveStaleTemporaryFiles(FileSystem& system, const std::string& path);

}  // namespace ringstay
