// The write findings, one consequence for each file and each thing that may stand in the
// way: the file itself, or the folder a missing file would be made in.
#include "admin/write_checks.h"

#include "admin/display_text.h"

namespace ringstay {

namespace {

// What becomes of a run when the file cannot be written (or made).
const char* Consequence(WrittenFile file) {
  switch (file) {
    case WrittenFile::kLog:
      return "ringstay says so on the screen and the run goes on without its log entries";
    case WrittenFile::kDirectory:
      return "every run ends with exit code 1 at the duplicate check";
    case WrittenFile::kBadNumbers:
      return "a voice answer's number cannot be added to the list (the run says so and goes "
             "on)";
    case WrittenFile::kCallerRecord:
      return "the save of a validated caller's upgrade, or of a twit, ends the run with exit "
             "code 1";
    case WrittenFile::kTextLog:
      return "every run verified by text ends with exit code 1 before a code is sent";
  }
  return "";
}

}  // namespace

std::vector<CheckFinding> WriteFindings(WrittenFile file, const std::string& keyword,
                                        const std::string& name, const WriteAccess& access,
                                        const std::string& user) {
  const std::string named = keyword + " " + Quoted(name) + ": ";
  const std::string asUser = " by " + user;
  if (!access.exists) {
    if (file == WrittenFile::kCallerRecord || access.folderError.empty()) return {};
    // The first run makes the file; here it cannot.
    const std::string consequence = file == WrittenFile::kBadNumbers
                                        ? "every run ends with exit code 1 at the bad-number check"
                                        : Consequence(file);
    return {{true, named + "it does not exist and cannot be made in " + Printable(access.folder) +
                       asUser + " (" + access.folderError + "): " + consequence}};
  }
  if (file == WrittenFile::kDirectory || file == WrittenFile::kBadNumbers) {
    if (!access.readError.empty()) {
      return {{true, named + "it cannot be read" + asUser + " (" + access.readError +
                         "): every run ends with exit code 1 at the " +
                         (file == WrittenFile::kDirectory ? "duplicate" : "bad-number") +
                         " check"}};
    }
  }
  if (file == WrittenFile::kTextLog && !access.readError.empty()) {
    return {{true, named + "it cannot be read" + asUser + " (" + access.readError +
                       "): " + Consequence(file)}};
  }
  if (file == WrittenFile::kCallerRecord) {
    if (access.fileError.empty() && access.replaceable) return {};
    if (access.fileError.empty()) {
      // WriteFileAtomically falls back on writing the file itself, synced.
      return {
          {false, named + "a save cannot replace it through a temporary file" + asUser +
                      (access.folderError.empty() ? std::string()
                                                  : " (its folder: " + access.folderError + ")") +
                      ", so ringstay writes the record in place"}};
    }
    if (access.replaceable) {
      return {{false, named + "it is read-only for " + user +
                          ", but the folder lets a save replace it whole, with its mode kept"}};
    }
  }
  if (access.fileError.empty()) return {};
  return {{true, named + "it may not be written" + asUser + " (" + access.fileError +
                     "): " + Consequence(file)}};
}

}  // namespace ringstay
