// The text path, step by step: the number's form, the limits, the message, the code
// prompt. The code is held here alone, for as long as it is good: it is never logged,
// shown to the sysop or echoed on the local screen, and never stored.
#include "text/text_verification.h"

#include <algorithm>
#include <optional>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "support/command_words.h"
#include "support/text_codes.h"
#include "text/text_code.h"
#include "text/text_limits.h"
#include "text/text_message.h"
#include "text/text_number.h"

namespace ringstay {

namespace {

// A code is good for one to 1440 minutes: the clock counts ticks within a day.
constexpr int kLongestCodeMinutes = 24 * 60;

std::string Crlf(const std::string& text) { return std::string(kCrLf) + text + kCrLf; }

// The settings the path cannot do without, before anything is reserved or sent.
void RequireTextSettings(Spine& io) {
  const Settings& s = io.settings;
  std::string fault;
  if (SplitCommandWords(s.TEXTCOMMAND).empty()) {
    fault = "VERIFYBY TEXT: no TEXTCOMMAND to send the code with";
  } else if (s.TEXTMESSAGE.find("{code}") == std::string::npos) {
    fault = "VERIFYBY TEXT: TEXTMESSAGE holds no {code}";
  } else if (!CountryCodeValid(s.TEXTCOUNTRY)) {
    fault = "VERIFYBY TEXT: TEXTCOUNTRY " + std::to_string(s.TEXTCOUNTRY) + " is not 1 to 999";
  }
  if (fault.empty()) return;
  ShowFault(io, {fault});
  AbortRun(io, Abort{"", fault});
}

class CodeSender {
 public:
  CodeSender(Spine& io, std::string number) : io_(io), number_(std::move(number)) {}

  // A new code sent: the limits reserved, the code drawn, the message handed over, its
  // time started. False, with the outcome staged and the caller told, when it was not.
  bool Send() {
    const TextLimit reached = ReserveTextMessage(io_, number_);
    if (reached != TextLimit::kNone) {
      LimitReachedEnd(reached);
      return false;
    }
    std::string failure;
    std::string code = DrawCode(io_.machine.random, failure);
    if (!failure.empty()) {
      ShowFault(io_, {failure});
      AbortRun(io_, Abort{"", failure});
    }
    const std::string notSent = SendTextMessage(io_, number_, code);
    if (!notSent.empty()) {
      NoMessageEnd(notSent);
      return false;
    }
    code_ = std::move(code);
    sentAt_ = io_.machine.clock.Ticks();
    ShowLocal(io_, "Code sent" + std::string(kCrLf));
    return true;
  }

  const std::string& code() const { return code_; }
  uint32_t sentAt() const { return sentAt_; }

 private:
  void LimitReachedEnd(TextLimit reached) {
    const Settings& s = io_.settings;
    const std::string each = std::to_string(std::max<int>(s.TEXTLIMIT, 0));
    const std::string limit =
        reached == TextLimit::kAll
            ? std::to_string(std::max<int>(s.textLimitAll, 0)) + " a day in all"
        : reached == TextLimit::kNumber ? each + " a day to " + number_
                                        : each + " a day for " + io_.record.callerName();
    ShowLocal(io_, Crlf("Message limit reached: " + limit));
    SendAndDrain(io_, Crlf("No more codes can be sent today.  Please try again tomorrow."));
    io_.log.Write(LogEntry{' ', "TEXTLIMIT: " + limit});
    io_.log.Stage(LogEntry{' ', "Message Limit - ", true});
  }

  void NoMessageEnd(const std::string& why) {
    ShowLocal(io_, Crlf(why));
    SendAndDrain(io_, Crlf("The code could not be sent.  Please try again later."));
    io_.log.Write(LogEntry{' ', why});
    io_.log.Stage(LogEntry{' ', "NO MESSAGE - ", true});
  }

  Spine& io_;
  std::string number_;
  std::string code_;
  uint32_t sentAt_ = 0;
};

// The caller's answer without its CR and blanks; nothing once the code's time is up.
std::optional<std::string> AskCode(Spine& io, uint32_t sentAt, uint32_t goodFor) {
  SendAndDrain(io, std::string(kCrLf) + "Enter the code (Enter alone for a new one): ");
  std::optional<std::string> line = ReadLineWithin(io, Echo::kHiddenLocally, sentAt, goodFor);
  if (!line) return std::nullopt;
  std::string typed;
  for (char ch : *line) {
    if (ch != kCarriageReturn && ch != ' ') typed += ch;
  }
  return typed;
}

}  // namespace

bool VerifyByText(Spine& io, NumberChoice& number) {
  RequireTextSettings(io);
  const std::optional<std::string> tenDigits = TenDigitNumber(io.settings, number.chosenNumber);
  if (!tenDigits) {
    SendAndDrain(io, std::string(kCrLf) + kCrLf + "You entered an invalid number." + kCrLf);
    EndRun(io, ExitCode::kInvalidNumber, Line::kKeep);
  }
  number.dialNumber = InternationalNumber(io.settings, *tenDigits);
  const int minutes = std::clamp<int>(io.settings.CODEMINUTES, 1, kLongestCodeMinutes);
  const uint32_t goodFor = ClockTicksIn(minutes * 60.0);

  ShowLocal(io, Crlf("Sending a code to " + number.dialNumber + " as a text message"));
  CodeSender sender(io, number.dialNumber);
  if (!sender.Send()) return false;
  const std::string goodForText =
      "It is good for " + std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes.");
  SendAndDrain(io, Crlf("A code has been sent to " + number.dialNumber + " as a text message.") +
                       goodForText + kCrLf);
  io.poll.Poll();

  bool renewed = false;
  for (int tries = 0; tries < kCodeTries;) {
    const std::optional<std::string> typed = AskCode(io, sender.sentAt(), goodFor);
    io.poll.Poll();
    if (!typed) {
      ShowLocal(io, Crlf("Code expired"));
      SendAndDrain(io, Crlf("The code has expired."));
      io.log.Stage(LogEntry{' ', "User NOT Validated - ", true});
      return false;
    }
    if (typed->empty() && !renewed) {
      // Once: the new code replaces the first and has its own time; the tries go on.
      renewed = true;
      ShowLocal(io, Crlf("New code asked for"));
      if (!sender.Send()) return false;
      SendAndDrain(io, Crlf("A new code has been sent.  " + goodForText));
      continue;
    }
    if (SameCode(*typed, sender.code())) {
      ShowLocal(io, Crlf("Code right"));
      io.log.Stage(LogEntry{'+', "User Validated - ", true});
      return true;
    }
    ++tries;
    ShowLocal(io, Crlf("Code wrong (" + std::to_string(tries) + ")"));
    SendAndDrain(io, Crlf("That is not the code."));
  }
  io.log.Stage(LogEntry{' ', "User NOT Validated - ", true});
  return false;
}

}  // namespace ringstay
