// The sysop's command for a validated caller. No shell ever sees it: the words are the
// sysop's, and the only value that came from the caller is the verified number, which
// is digits only.
#include "app/valid_command.h"

#include <filesystem>

#include "io/command_run.h"
#include "io/local_output.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// A program's lines end in LF alone; the screen wants CR LF.
std::string ForTheScreen(const std::string& output, char& previous) {
  // `previous` lives in the caller because output arrives in pieces: a CR at the end of one piece
  // and an LF at the start of the next must not gain a second CR.
  std::string shown;
  for (char ch : output) {
    if (ch == '\n' && previous != '\r') shown += '\r';
    shown += ch;
    previous = ch;
  }
  return shown;
}

[[noreturn]] void CommandFailed(Spine& io, const std::string& command, const std::string& why,
                                const ValidationOnFile& onFile, const std::string& chosenNumber) {
  const std::string reason = "VALIDCOMMAND " + command + ": " + why;
  FaultReason shown{reason};
  std::string onFileLines = LeftOnFileText(onFile, chosenNumber, "\n") + ".";
  for (size_t end; (end = onFileLines.find('\n')) != std::string::npos;) {
    shown.push_back(onFileLines.substr(0, end));
    onFileLines.erase(0, end + 1);
  }
  shown.push_back(onFileLines);
  ShowFault(io, shown);
  // The caller flag is set by now: the abort entry names the caller and the number.
  AbortRoutine(io, Abort{"", reason});
  io.log.Write(LogEntry{'!', LeftOnFileText(onFile, chosenNumber, " ") + " - ", true});
  EndRun(io, ExitCode::kFileError, Line::kKeep, shown);
}

std::string RecordFilePath(Spine& io) {
  std::error_code ignored;
  const std::filesystem::path path = io.machine.files.HostPath(io.settings.EXITINFOPATH);
  // The path is made absolute so that it still holds if the command changes its folder. The
  // error_code form does not throw on a file system error; an empty result falls back to the path
  // as it was.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  return absolute.empty() ? path.string() : absolute.lexically_normal().string();
}

}  // namespace

std::string LeftOnFileText(const ValidationOnFile& onFile, const std::string& chosenNumber,
                           const std::string& separator) {
  std::string done;
  if (onFile.numberRecorded) done = "Number " + chosenNumber + " recorded";
  if (onFile.recordUpgraded) {
    done += done.empty() ? "Caller record upgraded" : " and caller record upgraded";
  }
  const std::string notChanged = "BBS's own user base was not changed: apply the upgrade by hand";
  return done.empty() ? "The " + notChanged : done + ";" + separator + "the " + notChanged;
}

std::string ReplacePlaceholders(const std::string& word, const std::string& user,
                                const std::string& security, const std::string& number) {
  return WithPlaceholders(word, {{"{user}", user}, {"{security}", security}, {"{number}", number}});
}

// Gives four groups of eight digits, highest bit first, 35 characters in all; a set of 0xF0 reads
// 11110000.
std::string FlagBits(const CallerRecord& record) {
  std::string bits;
  for (int set = 0; set < 4; ++set) {
    if (set > 0) bits += ' ';
    for (int bit = 7; bit >= 0; --bit) bits += (record.flags(set) >> bit) & 1 ? '1' : '0';
  }
  return bits;
}

void RunValidCommand(Spine& io, const CallerRecord& record, const std::string& chosenNumber,
                     const ValidationOnFile& onFile) {
  std::vector<std::string> words = SplitCommandWords(io.settings.VALIDCOMMAND);
  if (words.empty()) return;
  const std::string user = std::to_string(record.userRecordNumber());
  const std::string security = std::to_string(record.securityLevel());
  for (std::string& word : words) word = ReplacePlaceholders(word, user, security, chosenNumber);

  CommandSpec command;
  command.arguments = words;
  command.folder = io.machine.files.HostPath(".");
  command.environment = {
      "RINGSTAY_USER_RECORD=" + user,
      "RINGSTAY_NAME=" + record.callerName(),
      "RINGSTAY_SECURITY=" + security,
      "RINGSTAY_TIME_LIMIT=" + std::to_string(record.timeLimit()),
      "RINGSTAY_FLAGS=" + FlagBits(record),
      "RINGSTAY_NUMBER=" + chosenNumber,
      "RINGSTAY_RECORD_FILE=" + RecordFilePath(io),
  };
  const std::string shown = ShownCommand(words);
  ShowLocal(io, std::string(kCrLf) + "Running " + shown + kCrLf);

  char previous = '\0';
  const CommandRun run =
      RunCommand(io, command, kValidCommandSeconds,
                 [&](const std::string& output) { ShowLocal(io, ForTheScreen(output, previous)); });
  if (run.startFailure.empty() && !run.timedOut && previous != '\0' && previous != '\n') {
    ShowLocal(io, kCrLf);
  }
  if (!run.succeeded()) {
    CommandFailed(io, shown, FailureText(run, kValidCommandSeconds), onFile, chosenNumber);
  }
}

}  // namespace ringstay
