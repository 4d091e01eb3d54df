// Appends to files that several nodes share (the log, the bad-number list): a line goes
// in whole or not at all, and lines of several processes never interleave.
#pragma once

#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/file_status.h"

namespace ringstay {

// Appends `text` with one append-mode write, creating the file (0666 less the umask)
// when missing, so lines of several processes sharing the file never interleave. A
// write cut short (a full disk) is taken back off the end, so no partial line stays
// behind. When this call creates the file, `firstLines` go before `text`, and the file
// appears with both at once: of several processes creating it at the same moment only
// one writes them, and no other line can come before them. The calls go to the file
// system of `files`, the machine's.
FileStatus AppendToFile(const DosFiles& files, const std::string& hostPath, const std::string& text,
                        const std::string& firstLines = {});

}  // namespace ringstay
