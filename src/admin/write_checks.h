// What the check says about the files a run writes, judged from what the user the check
// runs as may do with them (admin_files' WriteAccess): every finding names that user.
#pragma once

#include <string>
#include <vector>

#include "admin/admin_files.h"
#include "admin/record_check.h"

namespace ringstay {

enum class WrittenFile {
  kLog,           // LOGPATH: appended to, created when missing
  kDirectory,     // USERDIR: opened to read and write at the duplicate check
  kBadNumbers,    // BADNUMBER: read, created when missing, appended to on a voice answer
  kCallerRecord,  // EXITINFOPATH: saved for an upgrade or a twit
  kTextLog        // TEXTLOG (VERIFYBY TEXT): read, created when missing, added to per message
};

// `keyword` and `name` as the configuration gives them.
std::vector<CheckFinding> WriteFindings(WrittenFile file, const std::string& keyword,
                                        const std::string& name, const WriteAccess& access,
                                        const std::string& user);

}  // namespace ringstay
