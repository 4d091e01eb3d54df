// Scenario helpers.
#include "fakes/scenario.h"

#include "app/run_end.h"
#include "app/startup.h"

namespace ringstay {

std::string ExitInfoBytes(const CallerSpec& caller) {
  CallerRecord record;
  for (size_t i = 0; i < kCallerRecordSize; ++i) record.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  record.SetWord(0, caller.baud);
  record.SetText(kCallerNameField, caller.name);
  record.SetText(kLocationField, caller.location);
  record.SetText(kPasswordField, caller.password);
  record.SetText(kDataPhoneField, caller.dataPhone);
  record.SetText(kHomePhoneField, caller.homePhone);
  for (int set = 0; set < 4; ++set) record.setFlags(set, caller.flags[set]);
  record.setSecurityLevel(caller.securityLevel);
  record.setTimeLimit(caller.timeLimit);
  record.SetWord(445, caller.userRecordNumber);
  return std::string(record.bytes.begin(), record.bytes.end());
}

CallerRecord RecordOf(const std::string& bytes) {
  CallerRecord record;
  for (size_t i = 0; i < kCallerRecordSize && i < bytes.size(); ++i) {
    record.bytes[i] = static_cast<uint8_t>(bytes[i]);
  }
  return record;
}

Scenario::Scenario() = default;

void Scenario::Config(const std::string& lines, const std::string& name) {
  std::string content;
  for (char ch : lines) {
    if (ch == '\n') {
      content += "\r\n";
    } else {
      content += ch;
    }
  }
  m.WriteFile(name, content);
}

void Scenario::Caller(const CallerSpec& caller, const std::string& name) {
  m.WriteFile(name, ExitInfoBytes(caller));
}

int ExitCodeOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnded& end) {
    return end.code;
  }
  return -1;
}

int Scenario::Run(const std::string& commandTail) {
  return ExitCodeOf([&] { RunProgram(p, commandTail); });
}

}  // namespace ringstay
