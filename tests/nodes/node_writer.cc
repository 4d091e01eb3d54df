// One node of a multi-line BBS, for the stress tests of the shared files: the program's
// own directory, bad-number, log and closing routines over a fake machine whose files
// are those of a folder that every node shares, and whose clock is the real one, since
// the nodes wait for each other's locks in real time.
//
//   ringstay_node_writer FOLDER NODE MODE VALUE
//
// Each node says "ready" and waits for a line on its input, so that all start at once.
// MODE distinct: VALUE runs, each checking, logging and recording a number of its own.
// MODE close: one validated run for the number VALUE, checked before "ready", then
//   closed as the program closes it (the commit, the goodbye file, the outcome entry);
//   the caller record is the node's own file nodeNN.bbs, and the goodbye file valid.txt
//   is shared. The exit status is the run's exit code.
// MODE bad: one voice lockout, adding the node's number to the bad-number list.
// Otherwise the exit status is 0, or 100 + the code of a run that ended instead.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/closing.h"
#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/number_files.h"
#include "platform/files/whole_file.h"
#include "platform/time/clock_posix.h"
#include "platform/time/waiter_posix.h"

namespace ringstay {
namespace {

std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

// Real time for the waits, the test's own day for the records and the log.
class NodeClock : public RealClock {
 public:
  DateTime Now() override { return DateTime{2026, 3, 5, 14, 3, 22}; }
};

void Log(Program& p, const std::string& text, char mark, bool withCaller) {
  p.log.Write(LogEntry{mark, text, withCaller});
}

// What a validated run does with the shared files, in the order a run does it: the
// check before the call-back, the outcome entry and the record after it.
void CheckNumber(Program& p, const std::string& number) {
  p.number.chosenNumber = number;
  p.number.dialNumber = number;
  CheckDirectory(p.io, p.number);
  PrepareDirectoryEntry(p.io, p.number);
}

void RecordValidation(Program& p, const std::string& note) {
  Log(p, note, ' ', false);
  Log(p, "User Validated - ", '+', true);
  RecordNumber(p.io, p.number);
  ReleaseDirectory(p.number);
}

// A caller who has proved the number, closed as the program closes a validated run.
[[noreturn]] void CloseValidated(Program& p, FakeMachine& m) {
  p.settings.VALIDGOODBYE = "valid.txt";
  p.settings.SYSNAME1 = "Node BBS";
  p.settings.SECLEVEL = 50;
  p.settings.secLevelGiven = true;
  m.fossil.isOpen = true;
  p.port.Open();
  p.phase = RunPhase::kValidated;
  p.log.Stage(LogEntry{'+', "User Validated - ", true});
  FinishRun(p.io, p.phase, p.number, p.record, p.console.bannerLine1);
}

int RunNode(const std::string& folder, int node, const std::string& mode,
            const std::string& value) {
  FakeMachine m;
  DosFiles shared(folder);
  NodeClock clock;
  PosixWaiter waiter(clock);
  Machine machine{m.fossil, clock,  waiter, m.keyboard, m.screen, m.environment,
                  m.shell,  shared, m.stop, m.commands, m.random};
  Program p(machine);
  CallerSpec caller;
  caller.name = "Node " + Digits(node, 2);
  caller.userRecordNumber = static_cast<int16_t>(node);
  const std::string record = ExitInfoBytes(caller);
  p.record = RecordOf(record);
  p.settings.USERDIR = "users.dat";
  p.settings.userDirOn = true;
  p.settings.BADNUMBER = "badnum.txt";
  p.settings.badNumberOn = true;
  p.settings.LOGPATH = "node.log";
  p.settings.loggingOn = true;
  p.settings.EXITINFOPATH = "node" + Digits(node, 2) + ".bbs";
  p.log.ComposeHeader();

  try {
    if (mode == "close") {
      const FileStatus written =
          WriteFileAtomically(shared, shared.HostPath(p.settings.EXITINFOPATH), record, true);
      if (!written.ok()) {
        std::cerr << written.error << "\n";
        return 2;
      }
      // Every node checks its number before any of them commits.
      CheckNumber(p, value);
    }
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    if (mode == "distinct") {
      const int count = std::atoi(value.c_str());
      for (int i = 0; i < count; ++i) {
        // Ten digits each: no two of them are duplicates by any of the three rules.
        const std::string number = "5" + Digits(node, 2) + Digits(i, 7);
        // A long line, so that lines of several nodes would show if they interleaved.
        const std::string note = "NOTE node " + Digits(node, 2) + " entry " + Digits(i, 7) + " " +
                                 std::string(200, static_cast<char>('a' + node % 26));
        CheckNumber(p, number);
        RecordValidation(p, note);
      }
    } else if (mode == "close") {
      CloseValidated(p, m);
    } else if (mode == "bad") {
      p.number.chosenNumber = "5" + Digits(node, 2) + "7654321";
      AppendBadNumber(p.io, p.number);
    } else {
      std::cerr << "unknown mode " << mode << "\n";
      return 2;
    }
  } catch (const RunEnded& end) {
    if (mode == "close") return end.code;
    std::cerr << "node " << node << " ended with code " << end.code << "\n"
              << m.screen.shown() << "\n";
    return 100 + end.code;
  }
  return 0;
}

}  // namespace
}  // namespace ringstay

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: ringstay_node_writer FOLDER NODE distinct|close|bad VALUE\n";
    return 2;
  }
  return ringstay::RunNode(argv[1], std::atoi(argv[2]), argv[3], argv[4]);
}
