// Scenario helpers.
#include "fakes/scenario.h"

#include <stdexcept>

#include "app/startup.h"
#include "io/run_end.h"
#include "record/drop_file.h"
#include "record/exitinfo_layouts.h"
#include "record/password.h"

namespace ringstay {

CallerFields FieldsOf(const CallerSpec& caller) {
  CallerFields fields;
  fields.baud = caller.baud;
  fields.callerName = caller.name;
  fields.location = caller.location;
  fields.password = caller.password;
  // The checksum is derived from the same password, so the two fields of the record cannot
  // disagree.
  fields.passwordCrc = PasswordCrc(caller.password);
  fields.dataPhone = caller.dataPhone;
  fields.homePhone = caller.homePhone;
  for (size_t set = 0; set < 4; ++set) fields.flags[set] = caller.flags[set];
  fields.securityLevel = caller.securityLevel;
  fields.timeLimit = caller.timeLimit;
  fields.userRecordNumber = caller.userRecordNumber;
  return fields;
}

std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  // The values run 3, 10, 17 and so on, wrapping after 255 (index 36) to 6. Since 7 is odd, 256
  // bytes pass before the sequence repeats.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

std::string ExitInfoBytes(const CallerSpec& caller, RecordLayout layout) {
  const ExitInfoLayout& shape = ExitInfoLayoutOf(layout);
  std::string bytes = PatternBytes(shape.writtenSize);
  EncodeExitInfo(shape, FieldsOf(caller), bytes);
  return bytes;
}

CallerRecord RecordOf(const std::string& bytes) {
  const std::optional<RecordLayout> layout = DropFileLayout("exitinfo.bbs", bytes);
  // Bytes that match no known layout raise an exception instead of yielding an empty record, so
  // the test fails at the cause.
  if (!layout)
    throw std::runtime_error("no caller record in " + std::to_string(bytes.size()) + " bytes");
  return DecodeDropFile(*layout, bytes);
}

Scenario::Scenario() = default;

void Scenario::Config(const std::string& lines, const std::string& name) {
  std::string content;
  for (char ch : lines) {
    if (ch == '\n' && (content.empty() || content.back() != '\r')) content += '\r';
    content += ch;
  }
  m.WriteFile(name, content);
}

void Scenario::Caller(const CallerSpec& caller, const std::string& name) {
  m.WriteFile(name, ExitInfoBytes(caller));
}

int ExitCodeOf(const std::function<void()>& step) { return EndOf(step).code; }

RunEnded EndOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunEnded& end) {
    return end;
  }
  return RunEnded{-1, {}};
}

int Scenario::Run(const std::string& commandTail) {
  return ExitCodeOf([&] { RunProgram(p, commandTail); });
}

}  // namespace ringstay
