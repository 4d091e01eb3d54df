// The three EXITINFO.BBS layouts and their field-by-field coding.
#include "record/exitinfo_layouts.h"

#include <algorithm>

#include "support/little_endian.h"

namespace ringstay {

namespace {

// RemoteAccess 2.x, also written by ProBoard (its default) and EleBBS.
constexpr ExitInfoLayout kRemoteAccess2{
    .id = RecordLayout::kRemoteAccess2,
    .name = "RemoteAccess 2.x record",
    .minimumSize = 2363,
    .writtenSize = 2363,
    .callerName = kCallerNameField,
    .location = {277, 25},
    .password = {0, 0},
    .passwordCrcAt = 624,
    .dataPhone = {628, 15},
    .homePhone = {644, 15},
    .flagsAt = 677,
    .securityLevelAt = 691,
    .timeLimitAt = 1293,
    .userRecordNumberAt = 1299,
};
constexpr ExitInfoLayout kRemoteAccess1{
    .id = RecordLayout::kRemoteAccess1,
    .name = "RemoteAccess 1.x record",
    .minimumSize = 1493,
    .writtenSize = 1493,
    .callerName = kCallerNameField,
    .location = {277, 25},
    .password = {303, 15},
    .passwordCrcAt = 0,
    .dataPhone = {319, 12},
    .homePhone = {332, 12},
    .flagsAt = 361,
    .securityLevelAt = 373,
    .timeLimitAt = 435,
    .userRecordNumberAt = 445,
};
// The RA 1.x offsets without the password, which such hosts do not write (303 is 0).
constexpr ExitInfoLayout kQuickBbs{
    .id = RecordLayout::kQuickBbs,
    .name = "QuickBBS-style record",
    .minimumSize = kSmallestRecordSize,
    .writtenSize = 903,  // QuickBBS 2.9x and Synchronet
    .callerName = kCallerNameField,
    .location = {277, 25},
    .password = {0, 0},
    .passwordCrcAt = 0,
    .dataPhone = {319, 12},
    .homePhone = {332, 12},
    .flagsAt = 361,
    .securityLevelAt = 373,
    .timeLimitAt = 435,
    .userRecordNumberAt = 445,
};

// The record as the program holds it has room for the largest layout, and no more.
static_assert(kRemoteAccess2.minimumSize == kLargestRecordSize);

}  // namespace

const ExitInfoLayout* ExitInfoLayoutForSize(size_t size) {
  // The order must run from the largest minimum to the smallest, since the first that fits is
  // taken. A file of 2363 bytes or more gets the first layout, 1493 to 2362 the second and 452 to
  // 1492 the last; 451 gives nullptr. With kQuickBbs in front, no file would reach the others.
  for (const ExitInfoLayout* layout : {&kRemoteAccess2, &kRemoteAccess1, &kQuickBbs}) {
    if (size >= layout->minimumSize) return layout;
  }
  return nullptr;
}

const ExitInfoLayout& ExitInfoLayoutOf(RecordLayout id) {
  switch (id) {
    case RecordLayout::kRemoteAccess2:
      return kRemoteAccess2;
    case RecordLayout::kQuickBbs:
      return kQuickBbs;
    // kRemoteAccess1 arrives here, and so would kDoorSys, which has no table. DecodeDropFile and
    // SaveCallerRecord therefore branch on kDoorSys before they call this.
    default:
      return kRemoteAccess1;
  }
}

std::string ReadCountedText(const std::string& bytes, CountedText field) {
  // The length byte comes from the file and may exceed the area: 200 in a field of width 35 reads
  // 35 characters, not the bytes of the next fields. A length byte past the end of `bytes` reads
  // as 0 and gives an empty text.
  const size_t length = std::min<size_t>(ByteAt(bytes, field.offset), field.width);
  std::string text;
  for (size_t i = 0; i < length; ++i)
    text += static_cast<char>(ByteAt(bytes, field.offset + 1 + i));
  return text;
}

// Indexes straight into `bytes` and does not lengthen it, so the string must already reach
// field.offset + field.width.
void WriteCountedText(std::string& bytes, CountedText field, const std::string& text) {
  const size_t kept = std::min(text.size(), field.width);
  bytes[field.offset] = static_cast<char>(kept);
  // The whole width is written, so nothing of a longer old text stays behind the new one.
  // "5551212" in a width of 12 becomes the length 7, the seven digits and five blanks.
  for (size_t i = 0; i < field.width; ++i) bytes[field.offset + 1 + i] = i < kept ? text[i] : ' ';
}

CallerFields DecodeExitInfo(const ExitInfoLayout& layout, const std::string& bytes) {
  CallerFields fields;
  // The rate is a signed word here, as the program has always read it.
  fields.baud = static_cast<int16_t>(WordAt(bytes, 0));
  fields.callerName = ReadCountedText(bytes, layout.callerName);
  fields.location = ReadCountedText(bytes, layout.location);
  // A field the layout does not keep is left as CallerFields starts it. Reading it anyway would
  // take the bytes at offset 0, which hold the rate.
  if (layout.password.width > 0) fields.password = ReadCountedText(bytes, layout.password);
  if (layout.passwordCrcAt > 0) fields.passwordCrc = DwordAt(bytes, layout.passwordCrcAt);
  fields.dataPhone = ReadCountedText(bytes, layout.dataPhone);
  fields.homePhone = ReadCountedText(bytes, layout.homePhone);
  for (size_t set = 0; set < 4; ++set) fields.flags[set] = ByteAt(bytes, layout.flagsAt + set);
  // The cast gives the word its sign before it is widened: 0xFFFF reads as -1, not 65535.
  fields.securityLevel = static_cast<int16_t>(WordAt(bytes, layout.securityLevelAt));
  fields.timeLimit = static_cast<int16_t>(WordAt(bytes, layout.timeLimitAt));
  // No signed cast here, unlike the words above: a record number of 40213 would turn into -25323.
  fields.userRecordNumber = WordAt(bytes, layout.userRecordNumberAt);
  return fields;
}

// `bytes` must already reach every field marked in `changed`, as nothing here makes it longer.
// SaveCallerRecord sees to that by checking the layout of the file it has just read again.
void EncodeChangedFields(const ExitInfoLayout& layout, const CallerFields& fields, uint8_t changed,
                         std::string& bytes) {
  for (size_t set = 0; set < 4; ++set) {
    // The bits of the four sets lie side by side from kChangedFlagsA upward, so set 2 is written
    // when kChangedFlagsA << 2 is on. Each set has its own byte and is left alone unless its bit
    // is on.
    if (changed & (kChangedFlagsA << set)) {
      bytes[layout.flagsAt + set] = static_cast<char>(fields.flags[set]);
    }
  }
  if (changed & kChangedSecurityLevel) {
    PutWord(bytes, layout.securityLevelAt, static_cast<uint16_t>(fields.securityLevel));
  }
  if (changed & kChangedTimeLimit) {
    PutWord(bytes, layout.timeLimitAt, static_cast<uint16_t>(fields.timeLimit));
  }
  if (changed & kChangedDataPhone) WriteCountedText(bytes, layout.dataPhone, fields.dataPhone);
}

void EncodeExitInfo(const ExitInfoLayout& layout, const CallerFields& fields, std::string& bytes) {
  PutWord(bytes, 0, static_cast<uint16_t>(fields.baud));
  WriteCountedText(bytes, layout.callerName, fields.callerName);
  WriteCountedText(bytes, layout.location, fields.location);
  // The same tests as in DecodeExitInfo. Without them a layout lacking the field would have its
  // rate at offset 0 overwritten.
  if (layout.password.width > 0) WriteCountedText(bytes, layout.password, fields.password);
  if (layout.passwordCrcAt > 0) PutDword(bytes, layout.passwordCrcAt, fields.passwordCrc);
  WriteCountedText(bytes, layout.homePhone, fields.homePhone);
  PutWord(bytes, layout.userRecordNumberAt, static_cast<uint16_t>(fields.userRecordNumber));
  // With all bits on, this writes what is not written above: the flags, the security level, the
  // time limit and the data phone. A new field needs a line above or a bit of its own there.
  EncodeChangedFields(layout, fields, 0xFF, bytes);
}

}  // namespace ringstay
