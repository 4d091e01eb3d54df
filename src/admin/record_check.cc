// The caller record and VALIDCOMMAND as the check sees them.
#include "admin/record_check.h"

#include "admin/admin_files.h"
#include "admin/display_text.h"
#include "platform/files/whole_file.h"
#include "platform/process/command_runner_posix.h"
#include "record/drop_file.h"
#include "record/record_refusal.h"
#include "support/command_words.h"

namespace ringstay {

namespace {

std::vector<CheckFinding> CheckCommandProgram(const std::string& keyword,
                                              const std::string& command, const std::string& folder,
                                              const std::string& path, const std::string& fails) {
  const std::vector<std::string> words = SplitCommandWords(command);
  if (words.empty()) return {};
  const std::string& program = words[0];
  if (program.find('/') != std::string::npos) {
    const std::string hostPath =
        program[0] == '/' || folder.empty() ? program : folder + "/" + program;
    if (IsExecutableFile(hostPath)) return {{false, keyword + " runs " + Printable(hostPath)}};
    return {{true, keyword + " program " + Quoted(program) + " is not an executable file" + fails}};
  }
  const std::string found = FindProgram(program, path);
  if (found.empty()) {
    return {{true, keyword + " program " + Quoted(program) + " is not found on PATH" + fails}};
  }
  return {{false, keyword + " runs " + Printable(found) + " (found on PATH)"}};
}

}  // namespace

std::vector<CheckFinding> CheckCallerRecordFile(const std::string& name, const DosFiles& files,
                                                bool passwordNeeded) {
  if (!files.Exists(name)) return {};
  std::string bytes;
  const FileStatus read = ReadFilePrefix(files, files.HostPath(name), kDropFileReadLimit, bytes);
  if (!read.ok()) return {{true, "EXITINFOPATH cannot be read: " + Printable(read.error)}};
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  if (!layout) {
    return {{true, "EXITINFOPATH " + TooShortReason(Quoted(name), bytes.size()) +
                       ": ringstay ends the run with exit code 1"}};
  }
  const CallerRecord record = DecodeDropFile(*layout, bytes);
  std::vector<CheckFinding> findings = {
      {false, "EXITINFOPATH " + Quoted(name) + " holds a " + DescribeRecord(record)}};
  const std::optional<RecordRefusal> refusal = RefusalOf(record);
  // Without a password to ask, only a record whose lines are out of place is refused.
  if (refusal && (passwordNeeded || !record.fields.levelReadable)) {
    findings.push_back({true, "EXITINFOPATH " + Quoted(name) + ": " + Printable(refusal->reason) +
                                  ": ringstay would refuse to validate (exit code 1, nothing "
                                  "dialled)" +
                                  (refusal->hint.empty() ? "" : "; " + refusal->hint)});
  }
  return findings;
}

std::vector<CheckFinding> CheckValidCommand(const std::string& command, const std::string& folder,
                                            const std::string& path) {
  return CheckCommandProgram("VALIDCOMMAND", command, folder, path,
                             ": every validated run would end with exit code 1");
}

std::vector<CheckFinding> CheckTextCommand(const std::string& command, const std::string& folder,
                                           const std::string& path) {
  return CheckCommandProgram("TEXTCOMMAND", command, folder, path,
                             ": no code could be sent (exit code 2, \"NO MESSAGE\")");
}

}  // namespace ringstay
