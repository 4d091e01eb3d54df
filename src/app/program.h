// The whole run's state. The routines are plain functions that take `Program&`; every
// test builds a fresh one over a fake machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/hot_keys.h"
#include "config/settings.h"
#include "console/console_state.h"
#include "io/port.h"
#include "io/spine.h"
#include "log/log_writer.h"
#include "phone/number_choice.h"
#include "platform/dos_files.h"
#include "platform/file_block.h"
#include "platform/machine.h"
#include "record/caller_record.h"
#include "support/text_codes.h"

namespace ringstay {

struct Program {
  explicit Program(Machine& m);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Machine& machine;

  // Start-up.
  std::string configPath = "rg.cfg";
  std::string commandProcessor;  // found in COMSPEC, in capitals
  uint8_t lineParameters = 0;    // FOSSIL port-initialisation byte for the call-back

  Settings settings;
  CallerRecord record;
  Port port{machine, settings};

  // A stop asked for by the BBS is taken at the next polling point, unless the run's
  // last steps are already under way (its outcome being recorded, or the stop's own
  // end). Once the validated caller's upgrade is applied, a stop completes the
  // validation instead of turning it into a refusal.
  bool runEnding = false;
  bool upgradeApplied = false;
  // The caller record file holds the record as it is now (the upgrade, once saved).
  bool recordSaved = false;

  NumberChoice number;

  // The activity log; its caller suffix names the number dialled once there is one.
  LogWriter log{settings, machine, record, number.dialNumber};
  HotKeys hotKeys{*this};
  Spine io{machine, settings, record, port, log, hotKeys, configPath, {}, {}};

  // Call-back and outcome.
  // The caller was hung up for the call-back: from then on, until a call-back comes up
  // (`connected`), nobody is on line and the line's bytes reach the modem's command
  // interpreter; a stop hangs up.
  bool callerReleased = false;
  bool connected = false;
  int16_t attempts = 0;
  int16_t dialCommands = 0;  // every dial sent, NO DIAL TONE included
  int16_t passwordTries = 0;
  bool validated = false;

  ConsoleState console;
};

}  // namespace ringstay
