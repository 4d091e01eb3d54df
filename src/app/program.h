// The wiring of one run: each part of its state, owned by what it belongs to, and the
// spine that hands the steps what they share. Only app/ sees it; every test builds a
// fresh one over a fake machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/hot_keys.h"
#include "app/run_phase.h"
#include "config/settings.h"
#include "console/console_state.h"
#include "io/port.h"
#include "io/spine.h"
#include "log/log_writer.h"
#include "modem/call_back_state.h"
#include "phone/number_choice.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_block.h"
#include "platform/machine.h"
#include "record/caller_record.h"
#include "support/text_codes.h"

namespace ringstay {

struct Program {
  explicit Program(Machine& m);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Machine& machine;

  // What start-up finds out for the later steps.
  struct StartUp {
    std::string configPath = "rg.cfg";  // in capitals, as DOS passes the command tail
    // The same path as the command line gave it: the file opened, by the name the
    // sysop knows.
    std::string configName = "rg.cfg";
    std::string commandProcessor;  // found in COMSPEC, in capitals
    uint8_t lineParameters = 0;    // FOSSIL port-initialisation byte for the call-back
    // The line the port opens when it is the host's connection ("STDIO", "socket:5");
    // empty when DEVICE names the port itself.
    std::string hostLine;
  } start;

  Settings settings;
  CallerRecord record;
  Port port{machine, settings};

  NumberChoice number;

  // The activity log; its caller suffix names the number dialled once there is one.
  LogWriter log{settings, machine, record, number.dialNumber};
  CallBack callBack;
  ConsoleState console;
  // How far the run has come: the session and the close move it on, the hot keys read it.
  RunPhase phase = RunPhase::kStarting;

  HotKeys hotKeys{io, phase, console, record, start.commandProcessor};
  Spine io{machine, settings, record, port, log, hotKeys, start.configName, {}, {}};
};

}  // namespace ringstay
