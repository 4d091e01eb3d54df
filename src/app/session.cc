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

void ChooseNumber(Spine& io, Settings& settings, CallerRecord& record, NumberChoice& number) {
  SendToCaller(io, kCrLf);
  io.port.WaitOutputSent();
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
  DecideLongDistance(io, settings, number);
}

// A person answered: the number is locked out so it is never called again.
void VoiceLockout(Spine& io, const NumberChoice& number) {
  ShowLocal(io, std::string("VOICE Connection... Aborting with Lockout.") + kCrLf);
  AppendBadNumber(io, number);
  AbortLogEntries(io, Abort{io.record.callerName() + " at " + number.dialNumber,
                            "Voice Connection - " + number.chosenNumber});
  EndRun(io, ExitCode::kVoiceAnswered, Line::kKeep);
}

void CallBackCaller(Program& p) {
  if (!RunCallBack(p.io, p.callBack, p.number.dialNumber, p.start.lineParameters)) {
    VoiceLockout(p.io, p.number);
  }
}

}  // namespace ringstay
