// The EXITINFO.BBS layouts that hosts write. The file carries no version byte, so the
// layout is told by the file's size; each field is read and written at its own
// layout's offset and width (integers little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "record/caller_fields.h"

namespace ringstay {

struct ExitInfoLayout {
  RecordLayout id;
  const char* name;    // "RemoteAccess 2.x record"
  size_t minimumSize;  // the smallest file read with this layout
  size_t writtenSize;  // what its hosts write, and what the tools make
  CountedText callerName;
  CountedText location;
  CountedText password;  // width 0: the layout keeps no plain password
  size_t passwordCrcAt;  // 0: the layout keeps no password CRC
  CountedText dataPhone;
  CountedText homePhone;
  size_t flagsAt;  // four bytes, sets A-D
  size_t securityLevelAt;
  size_t timeLimitAt;
  size_t userRecordNumberAt;
};

// Below this no layout holds all the fields.
inline constexpr size_t kSmallestRecordSize = 452;
// RemoteAccess 2.50 and later may also keep the plain text here; only a tool trusts it,
// and only when it matches the CRC.
inline constexpr CountedText kRemoteAccess2PlainPassword{1210, 15};

// The layout a file of `size` bytes is read with; nullptr when it is too short for any.
const ExitInfoLayout* ExitInfoLayoutForSize(size_t size);
// The table entry of a binary layout (not kDoorSys).
const ExitInfoLayout& ExitInfoLayoutOf(RecordLayout id);

// The fields of a record; bytes past the end of `bytes` read as 0.
CallerFields DecodeExitInfo(const ExitInfoLayout& layout, const std::string& bytes);
// Writes every field into `bytes`, which must hold at least layout.minimumSize bytes.
// The CRC goes where the layout keeps one, else the plain password.
void EncodeExitInfo(const ExitInfoLayout& layout, const CallerFields& fields, std::string& bytes);
// Writes only the fields named by `changed` (kChanged* bits) and leaves every other byte.
void EncodeChangedFields(const ExitInfoLayout& layout, const CallerFields& fields, uint8_t changed,
                         std::string& bytes);

// A counted text as the record holds it: at most `field.width` characters.
std::string ReadCountedText(const std::string& bytes, CountedText field);
// The text at the start of the area, cut or blank-padded to the width, and its length.
void WriteCountedText(std::string& bytes, CountedText field, const std::string& text);

}  // namespace ringstay
