// The order of the session's steps; each step is its subsystem's.
#include "app/session.h"

#include "app/closing.h"
#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "modem/call_back.h"
#include "phone/long_distance.h"
#include "phone/number_entry.h"
#include "phone/number_files.h"
#include "phone/number_menu.h"
#include "support/delay.h"
#include "support/text_codes.h"
#include "text/text_verification.h"

namespace ringstay {

namespace {

// The banner and an empty line, each sent whole before the next step.
void Greet(Spine& io) {
  SendAndDrain(io, std::string(kCrLf) + "Ringstay " + kVersionText + kCrLf);
  CheckCarrier(io);
  io.poll.Poll();
  SendAndDrain(io, kCrLf);
  CheckCarrier(io);
  io.poll.Poll();
}

}  // namespace

void Session::Run() {
  Spine& io = p_.io;
  p_.phase = RunPhase::kChoosingNumber;
  p_.machine.keyboard.EnableHotKeys();
  io.poll.Poll();
  Greet(io);
  ChooseNumber(io, p_.settings, p_.record, p_.number);
  io.poll.Poll();
  if (p_.settings.VERIFYBY == VerifyBy::kText) Text();
  CallBack();
  io.poll.Poll();
  Conclude();
}

void Session::Text() {
  Spine& io = p_.io;
  p_.phase = RunPhase::kTexting;
  const bool validated = VerifyByText(io, p_.number);
  p_.phase = validated ? RunPhase::kValidated : RunPhase::kRefused;
  io.poll.Poll();
  FinishRun(io, p_.phase, p_.number, p_.record, p_.console.bannerLine1);
}

void Session::CallBack() {
  p_.phase = RunPhase::kAnnouncing;
  AnnounceCallBack(p_.io);
  // No polling point between the two: a stop from here on finds the line the door's.
  p_.phase = RunPhase::kCallingBack;
  if (!RunCallBack(p_.io, p_.callBack, p_.number.dialNumber, p_.start.lineParameters)) {
    VoiceLockout(p_.io, p_.number);
  }
  p_.phase = p_.callBack.connected ? RunPhase::kPassword : RunPhase::kNoConnection;
}

void Session::Conclude() {
  Spine& io = p_.io;
  DelaySeconds(io.machine, 1);
  io.poll.Poll();
  if (p_.phase == RunPhase::kPassword) {
    password_ = CheckPassword(io);
    p_.phase = password_.validated ? RunPhase::kValidated : RunPhase::kRefused;
  } else {
    io.log.Stage(LogEntry{' ', "NO CONNECT - ", true});
  }
  io.poll.Poll();
  FinishRun(io, p_.phase, p_.number, p_.record, p_.console.bannerLine1);
}

void ChooseNumber(Spine& io, Settings& settings, CallerRecord& record, NumberChoice& number) {
  SendAndDrain(io, kCrLf);
  CheckCarrier(io);
  number.menuNumbers = ResolveMenuNumbers(settings, record);
  io.poll.Poll();

  number.chosenNumber = ValidateNumber(io, ChooseMenuNumber(io, record, number.menuNumbers));
  number.dialNumber = number.chosenNumber;
  ShowStatusPhone(io, number.chosenNumber);
  CheckCarrier(io);
  io.poll.Poll();
  if (settings.userDirOn) {
    CheckDirectory(io, number);
    io.poll.Poll();
  }
  if (settings.badNumberOn) {
    CheckBadNumbers(io, number);
    io.poll.Poll();
  }
  PrepareDirectoryEntry(io, number);
  io.poll.Poll();
  // A text message costs no toll: no long-distance question or refusal.
  if (settings.VERIFYBY == VerifyBy::kCallBack) DecideLongDistance(io, settings, number);
}

// A person answered: the number is locked out so it is never called again.
void VoiceLockout(Spine& io, const NumberChoice& number) {
  ShowLocal(io, std::string("VOICE Connection... Aborting with Lockout.") + kCrLf);
  AppendBadNumber(io, number);
  AbortLogEntries(io, Abort{io.record.callerName() + " at " + number.dialNumber,
                            "Voice Connection - " + number.chosenNumber});
  EndRun(io, ExitCode::kVoiceAnswered, Line::kKeep);
}

}  // namespace ringstay
