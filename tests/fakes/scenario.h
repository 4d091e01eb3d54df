// A whole run in-process: a fresh Program over a fake machine and real files in a
// temporary folder, with helpers to write the configuration and the caller record and
// to read what the caller, the operator and the log got.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/program.h"
#include "fakes/fake_machine.h"
#include "io/run_end.h"
#include "record/caller_record.h"

namespace ringstay {

struct CallerSpec {
  int16_t baud = 2400;
  std::string name = "John Smith";
  std::string location = "Springfield";
  std::string password = "secret";
  std::string dataPhone = "555-123-4567";
  std::string homePhone = "(555)9876543";  // the field holds 12 characters
  uint8_t flags[4] = {0, 0, 0, 0};
  int16_t securityLevel = 10;
  int16_t timeLimit = 30;
  int16_t userRecordNumber = 42;
};

CallerFields FieldsOf(const CallerSpec& caller);
// `size` bytes of a pattern that no field of a record would hold by chance.
std::string PatternBytes(size_t size);
// An EXITINFO.BBS of the layout (RemoteAccess 1.x: 1493 bytes, 2.x: 2363, QuickBBS-style:
// 903); the bytes the fields do not cover hold PatternBytes, so a test can see them
// survive.
std::string ExitInfoBytes(const CallerSpec& caller,
                          RecordLayout layout = RecordLayout::kRemoteAccess1);
// The record a file of these bytes holds, as the program reads it.
CallerRecord RecordOf(const std::string& bytes);

// Runs `step`: the exit code it ended the run with, or -1 when it returned.
int ExitCodeOf(const std::function<void()>& step);
// The same with the reason of an end by fault; code -1 when the step returned.
RunEnded EndOf(const std::function<void()>& step);

class Scenario {
 public:
  Scenario();

  // Writes `lines` (each ending in '\n', "\r\n" or nothing) as rg.cfg with CR LF line ends.
  void Config(const std::string& lines, const std::string& name = "rg.cfg");
  void Caller(const CallerSpec& caller, const std::string& name = "exitinfo.bbs");

  // Runs the program with `commandTail`; returns its exit code.
  int Run(const std::string& commandTail = "");

  std::string CallerSaw() const { return m.fossil.sent; }
  std::string OperatorSaw() const { return m.screen.shown(); }
  std::string File(const std::string& name) const { return m.ReadFile(name); }

  FakeMachine m;
  Program p{m.machine};
};

}  // namespace ringstay
