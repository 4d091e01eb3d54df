// The caller record as the program uses it: the fields decoded from whichever drop file
// the host wrote, the layout they came from, and which of them this run changed. Only
// the changed fields are ever written back, each where its own layout keeps it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ringstay {

enum class RecordLayout { kRemoteAccess1, kRemoteAccess2, kQuickBbs, kDoorSys };

// A length byte followed by a character area of fixed width.
struct CountedText {
  size_t offset;
  size_t width;
};

// The name sits at the same place in every EXITINFO.BBS layout.
inline constexpr CountedText kCallerNameField{241, 35};
// RemoteAccess 2.x; what a binary record holds beyond this is never interpreted.
inline constexpr size_t kLargestRecordSize = 2363;

// The fields a run may change, as bits of CallerRecord::changed.
inline constexpr uint8_t kChangedFlagsA = 1;  // B, C and D are the next three bits
inline constexpr uint8_t kChangedAnyFlags = 0x0F;
inline constexpr uint8_t kChangedSecurityLevel = 0x10;
inline constexpr uint8_t kChangedTimeLimit = 0x20;
inline constexpr uint8_t kChangedDataPhone = 0x40;

struct CallerFields {
  int32_t baud = 0;  // 0: the caller sits at the local console
  std::string callerName;
  std::string location;
  std::string password;      // the plain text, where the layout keeps one
  uint32_t passwordCrc = 0;  // RemoteAccess 2.x keeps only this
  std::string dataPhone;
  std::string homePhone;
  std::array<uint8_t, 4> flags{};  // sets A-D, one flag a bit
  int16_t securityLevel = 0;
  int16_t timeLimit = 0;
  int32_t userRecordNumber = 0;
  // False when a DOOR.SYS's security level line holds no number: its lines are then out
  // of place (a password line holding a line end shifts every later one), and nothing
  // read from it, or written back into it, is where it belongs.
  bool levelReadable = true;

  bool operator==(const CallerFields&) const = default;
};

class CallerRecord {
 public:
  RecordLayout layout = RecordLayout::kRemoteAccess1;
  size_t sizeRead = 0;  // the bytes read of the file (its size, up to a limit); DOOR.SYS: lines
  // The first bytes of the file as read (zero past its end). The directory copies the
  // name field from here; a DOOR.SYS record has only the name there, built alike.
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
