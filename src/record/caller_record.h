// The caller record as the program uses it: the fields decoded from whichever drop file
// the host wrote, the layout they came from, and which of them this run changed. Only
// the changed fields are ever written back, each where its own layout keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/caller_fields.h"

namespace ringstay {

class CallerRecord {
 public:
  RecordLayout layout = RecordLayout::kRemoteAccess1;
  size_t sizeRead = 0;  // the bytes read of the file (its size, up to a limit); DOOR.SYS, DOOR32.SYS: lines
  // The first bytes of the file as read (zero past its end). The directory copies the
  // name field from here; a text record has only the name there, built alike.
  std::array<uint8_t, kLargestRecordSize> bytes{};
  // The file as the run read it (up to the read limit): a save first compares the file
  // with it, since any difference means that the host wrote the file again meanwhile.
  std::string fileRead;
  CallerFields fields;
  uint8_t changed = 0;

  int32_t baud() const { return fields.baud; }
  // The rate as the sysop reads it: a binary record keeps it in an unsigned word, which
  // `baud` holds signed (38400 as -27136); a DOOR.SYS rate stands as read.
  int32_t rateShown() const;
  const std::string& callerName() const { return fields.callerName; }
  const std::string& location() const { return fields.location; }
  const std::string& password() const { return fields.password; }
  const std::string& dataPhone() const { return fields.dataPhone; }
  const std::string& homePhone() const { return fields.homePhone; }
  // Flag sets A-D are 0-3.
  uint8_t flags(int set) const { return fields.flags[static_cast<size_t>(set & 3)]; }
  void setFlags(int set, uint8_t value);
  int16_t securityLevel() const { return fields.securityLevel; }
  void setSecurityLevel(int16_t value);
  int16_t timeLimit() const { return fields.timeLimit; }
  void setTimeLimit(int16_t value);
  int32_t userRecordNumber() const { return fields.userRecordNumber; }
  // The number cut to what the layout's field holds.
  void setDataPhone(const std::string& number);

  bool operator==(const CallerRecord&) const = default;
};

// What the sysop reads about a record: "RemoteAccess 2.x record, 2363 bytes".
std::string DescribeRecord(const CallerRecord& record);
// "EXITINFO.BBS" or "DOOR.SYS": the kind of file the host wrote.
std::string RecordFileKind(RecordLayout layout);

}  // namespace ringstay
