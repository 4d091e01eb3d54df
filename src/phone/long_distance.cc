// The long-distance question, the number as the modem will dial it, and the sysop's
// long-distance policy.
#include "phone/long_distance.h"

#include <algorithm>

#include "io/caller_input.h"
#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_end.h"
#include "io/text_file.h"
#include "log/log_writer.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr size_t kLocalDigits = 7;

std::string LastSeven(const std::string& number) {
  return number.size() <= kLocalDigits ? number : number.substr(number.size() - kLocalDigits);
}

bool StartsWithAreaCode(const std::string& number, const std::string& areaCode) {
  return number.compare(0, 3, areaCode) == 0;
}

char AskLongDistance(Spine& io) {
  char answer = '\0';
  while (answer != 'Y' && answer != 'N') {
    SendAndDrain(io, std::string(kCrLf) + kCrLf + "Will I need to dial a 1- to call you from " +
                         io.settings.YOURCITYST + "? <Y/N>");
    const std::string line = ReadLine(io);
    answer = line.empty() ? '\0' : line[0];
  }
  return answer;
}

[[noreturn]] void RefuseLongDistance(Spine& io) {
  io.log.Write(LogEntry{' ', "Long Distance - ", true});
  ShowLocal(io, std::string(kCrLf) + "Long Distance Checking enabled - informing user...");
  ShowGoodbyeFile(io, io.settings.LDGOODBYE);
  EndRun(io, ExitCode::kLongDistance, Line::kKeep);
}

}  // namespace

std::string DialStringFor(const Settings& settings, const std::string& number, char answer) {
  std::string dial = number;
  const int areaCodes =
      std::min(settings.areaCodeCount, static_cast<int>(settings.AREACODE.size()));
  if (dial.size() >= 10 && areaCodes > 0) {
    const bool local = answer == 'N';
    const bool strip = settings.YOURCODELD == YourCodeLd::kStrip;
    if (StartsWithAreaCode(dial, settings.AREACODE[0])) {
      // The own area code stays only for a long-distance call under NOSTRIP.
      if (local || strip) dial = LastSeven(dial);
    } else {
      // A neighbouring area code goes only for a local call.
      for (int i = 1; i < areaCodes; ++i) {
        if (StartsWithAreaCode(dial, settings.AREACODE[static_cast<size_t>(i)]) && local && strip) {
          dial = LastSeven(dial);
        }
      }
    }
  }
  if (answer == 'Y') dial = "1" + dial;
  return dial;
}

bool OutsideLongDistanceHours(const Settings& settings, int now) {
  // The allowed window runs from LDSTART through midnight to LDSTOP.
  return settings.ldHoursGiven && now < settings.LDSTART && now > settings.LDSTOP;
}

void CheckLongDistanceHours(Settings& settings, const DateTime& now) {
  if (!settings.ldHoursGiven) return;
  if (OutsideLongDistanceHours(settings, now.hour * 100 + now.minute)) {
    settings.LONGDISTANCE = LongDistance::kNoLdCall;
  }
}

void DecideLongDistance(Spine& io, Settings& settings, NumberChoice& choice) {
  const char answer = AskLongDistance(io);
  choice.dialNumber = DialStringFor(settings, choice.dialNumber, answer);
  // The hours are looked at only once the caller has answered.
  CheckLongDistanceHours(settings, io.machine.clock.Now());
  if (settings.LONGDISTANCE == LongDistance::kNoLdCall && answer == 'Y') RefuseLongDistance(io);
}

}  // namespace ringstay
