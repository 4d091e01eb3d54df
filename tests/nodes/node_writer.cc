// One node of a multi-line BBS, for the stress test of the shared files: the program's
// own directory, bad-number and log routines over a fake machine whose files are those
// of a folder that every node shares, and whose clock is the real one, since the nodes
// wait for each other's locks in real time.
//
//   ringstay_node_writer FOLDER NODE COUNT MODE
//
// Each node says "ready" and waits for a line on its input, so that all start at once.
// MODE distinct: COUNT runs, each checking, logging and recording a number of its own.
// MODE same: one run for 5551234567, checked by every node before it says "ready".
// MODE bad: one voice lockout, adding the node's number to the bad-number list.
// The exit status is 0, or 100 + the code of a run that ended instead.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fakes/fake_machine.h"
#include "fakes/scenario.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/number_files.h"
#include "platform/clock_posix.h"
#include "platform/waiter_posix.h"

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
  AppendDirectoryEntry(p.io, p.number);
}

int RunNode(const std::string& folder, int node, int count, const std::string& mode) {
  FakeMachine m;
  DosFiles shared(folder);
  NodeClock clock;
  PosixWaiter waiter(clock);
  Machine machine{m.fossil,      clock,   waiter, m.keyboard, m.screen,
                  m.environment, m.shell, shared, m.stop,     m.commands};
  Program p(machine);
  CallerSpec caller;
  caller.name = "Node " + Digits(node, 2);
  caller.userRecordNumber = static_cast<int16_t>(node);
  p.record = RecordOf(ExitInfoBytes(caller));
  p.settings.USERDIR = "users.dat";
  p.settings.userDirOn = true;
  p.settings.BADNUMBER = "badnum.txt";
  p.settings.badNumberOn = true;
  p.settings.LOGPATH = "node.log";
  p.settings.loggingOn = true;
  p.log.ComposeHeader();

  try {
    // Every node checks the shared number before any of them records it.
    if (mode == "same") CheckNumber(p, "5551234567");
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    if (mode == "distinct") {
      for (int i = 0; i < count; ++i) {
        // Ten digits each: no two of them are duplicates by any of the three rules.
        const std::string number = "5" + Digits(node, 2) + Digits(i, 7);
        // A long line, so that lines of several nodes would show if they interleaved.
        const std::string note = "NOTE node " + Digits(node, 2) + " entry " + Digits(i, 7) + " " +
                                 std::string(200, static_cast<char>('a' + node % 26));
        CheckNumber(p, number);
        RecordValidation(p, note);
      }
    } else if (mode == "same") {
      RecordValidation(p, "NOTE node " + Digits(node, 2));
    } else if (mode == "bad") {
      p.number.chosenNumber = "5" + Digits(node, 2) + "7654321";
      AppendBadNumber(p.io, p.number);
    } else {
      std::cerr << "unknown mode " << mode << "\n";
      return 2;
    }
  } catch (const RunEnded& end) {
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
    std::cerr << "usage: ringstay_node_writer FOLDER NODE COUNT distinct|same|bad\n";
    return 2;
  }
  return ringstay::RunNode(argv[1], std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
}
