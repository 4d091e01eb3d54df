// What `ringstay-admin check` tells about the caller record that EXITINFOPATH names
// and the programs that VALIDCOMMAND and TEXTCOMMAND name.
#pragma once

#include <string>
#include <vector>

#include "platform/files/dos_files.h"

namespace ringstay {

struct CheckFinding {
  bool warning;  // false: a note, which does not count as a warning
  std::string text;
};

// The record's layout (a note), or why ringstay would refuse it: too short for any
// layout, or no password where `passwordNeeded` (a call-back asks for it; a run verified by
// a texted code asks none). Nothing for a file that does not exist (checked elsewhere).
std::vector<CheckFinding> CheckCallerRecordFile(const std::string& name, const DosFiles& files,
                                                bool passwordNeeded = true);
// Whether the program of `command` is found: on `path` (a PATH value) for a bare name,
// from `folder` for a name with a '/'. Nothing for an empty command.
std::vector<CheckFinding> CheckValidCommand(const std::string& command, const std::string& folder,
                                            const std::string& path);
// The same for TEXTCOMMAND, whose failure sends no code.
std::vector<CheckFinding> CheckTextCommand(const std::string& command, const std::string& folder,
                                           const std::string& path);

}  // namespace ringstay
