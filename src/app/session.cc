// The order of the number steps; each step is its subsystem's.
#include "app/session.h"

#include "console/status_screen.h"
#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/run_end.h"
#include "modem/call_back.h"
#include "phone/long_distance.h"
#include "phone/number_entry.h"
#include "phone/number_files.h"
#include "phone/number_menu.h"
#include "support/text_codes.h"

namespace ringstay {

void ChooseNumber(Program& p) {
  Spine& io = p.io;
  NumberChoice& number = p.number;
  SendAndDrain(io, kCrLf);
  CheckCarrier(io);
  number.menuNumbers = ResolveMenuNumbers(p.settings, p.record);
  io.poll.Poll();

  number.chosenNumber = ValidateNumber(io, ChooseMenuNumber(io, p.record, number.menuNumbers));
  number.dialNumber = number.chosenNumber;
  ShowStatusPhone(io, number.chosenNumber);
  CheckCarrier(io);
  io.poll.Poll();
  if (p.settings.userDirOn) {
    CheckDirectory(io, number);
    io.poll.Poll();
  }
  if (p.settings.badNumberOn) {
    CheckBadNumbers(io, number);
    io.poll.Poll();
  }
  PrepareDirectoryEntry(io, number);
  io.poll.Poll();
  DecideLongDistance(io, p.settings, number);
}

// A person answered: the number is locked out so it is never called again.
void VoiceLockout(Program& p) {
  ShowLocal(p.io, std::string("VOICE Connection... Aborting with Lockout.") + kCrLf);
  AppendBadNumber(p.io, p.number);
  AbortLogEntries(p.io, Abort{p.record.callerName() + " at " + p.number.dialNumber,
                              "Voice Connection - " + p.number.chosenNumber});
  EndRun(p.io, ExitCode::kVoiceAnswered, Line::kKeep);
}

void CallBackCaller(Program& p) {
  if (!RunCallBack(p.io, p.callBack, p.number.dialNumber, p.start.lineParameters)) VoiceLockout(p);
}

}  // namespace ringstay
