// The spine of a run: what every step needs to talk to the caller and the sysop, to log,
// to poll, and to end the run. The program wires one; the steps are handed it.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"
#include "io/poll_point.h"
#include "io/port.h"
#include "log/log_writer.h"
#include "platform/files/dos_files.h"
#include "platform/files/random_file.h"
#include "platform/machine.h"
#include "record/caller_record.h"

namespace ringstay {

// When the caller's time to answer began: restarted at the start of every line, and
// again when a chat or a shell gives the line back.
class InputClock {
 public:
  void Restart(Clock& clock) { start_ = TimerSeconds(clock.Ticks()); }
  float SecondsGone(Clock& clock) const {
    return SecondsBetween(start_, TimerSeconds(clock.Ticks()));
  }

 private:
  float start_ = 0;
};

// The parts are wired by the program and outlive it.
struct Spine {
  // A caller at the local console (connection speed 0): nothing is dialled and no modem
  // input is read. A caller on the host's own connection is remote whatever the rate.
  bool localMode() const { return record.baud() == 0 && !settings.onHostLine(); }

  Machine& machine;
  const Settings& settings;
  const CallerRecord& record;
  Port& port;
  LogWriter& log;
  PollPoint& poll;
  // The configuration file, by the name it is opened with: a file whose open failure
  // runs no abort routine.
  const std::string& configPath;
  InputClock inputClock;
  std::vector<RandomFile*> openFiles;  // closed by the exit routine
};

}  // namespace ringstay
