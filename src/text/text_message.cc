#include "text/text_message.h"

#include "io/command_run.h"
#include "io/local_output.h"
#include "support/command_words.h"
#include "support/strings.h"
#include "support/text_codes.h"

namespace ringstay {

std::string MessageText(const Settings& settings, const std::string& code) {
  return WithPlaceholders(settings.TEXTMESSAGE, {{"{code}", code}, {"{bbs}", settings.SYSNAME1}});
}

std::vector<std::string> TextCommandWords(const Settings& settings, const std::string& number,
                                          const std::string& user) {
  std::vector<std::string> words = SplitCommandWords(settings.TEXTCOMMAND);
  for (std::string& word : words) {
    word = WithPlaceholders(word, {{"{number}", number}, {"{user}", user}});
  }
  return words;
}

std::string SendTextMessage(Spine& io, const std::string& number, const std::string& code) {
  CommandSpec command;
  command.arguments =
      TextCommandWords(io.settings, number, std::to_string(io.record.userRecordNumber()));
  command.folder = io.machine.files.HostPath(".");
  command.environment = {"RINGSTAY_NUMBER=" + number};
  command.input = MessageText(io.settings, code);
  const std::string shown = ShownCommand(command.arguments);
  ShowLocal(io, std::string(kCrLf) + "Running " + shown + kCrLf);
  const CommandRun run = RunCommand(
      io, command, kTextCommandSeconds, [](const std::string&) {}, true);
  if (run.stopped) io.poll.TakeStop();
  if (run.succeeded()) return {};
  return "TEXTCOMMAND " + shown + ": " + FailureText(run, kTextCommandSeconds);
}

}  // namespace ringstay
