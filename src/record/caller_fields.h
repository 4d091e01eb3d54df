// The fields of a caller record as every drop file holds them, the layouts they are
// held in, and the bits that name the fields a run changed. Below both the layouts, which
// place these fields in a file, and the record, which a run reads and changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ringstay {

enum class RecordLayout { kRemoteAccess1, kRemoteAccess2, kQuickBbs, kDoorSys, kDoor32Sys };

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

}  // namespace ringstay
