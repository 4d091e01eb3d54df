// The text-message log (TEXTLOG): one whole fixed-size record for every message sent or
// tried, naming the day, the number and the caller, so that every node counts the same
// limits. Records of older days are no longer counted and are dropped when the file is
// next rewritten. A text file, for the sysop to read: "YYYYMMDD number caller" CR LF.
#pragma once

#include <cstddef>
#include <string>

namespace ringstay {

inline constexpr size_t kTextLogRecordSize = 64;
inline constexpr size_t kTextLogNumberWidth = 16;
inline constexpr size_t kTextLogCallerWidth = 36;

struct TextLogEntry {
  std::string day;     // YYYYMMDD, local time
  std::string number;  // the international form the message went to
  std::string caller;  // the caller's name, cut to its width
};

// The record of `entry`, blanks after its fields, kTextLogRecordSize bytes.
std::string EncodeTextLogEntry(const TextLogEntry& entry);

// What the whole records of `bytes` dated `day` hold for a number and a caller (names
// compared without regard to case, as cut in the record); a part record at the end is
// not one.
struct TextCounts {
  int toNumber = 0;
  int forCaller = 0;
  int inAll = 0;
  bool otherDays = false;  // a record of another day, or a part record, is in the file
};
TextCounts CountTextLog(const std::string& bytes, const std::string& day, const std::string& number,
                        const std::string& caller);
// The whole records of `bytes` dated `day`, as they stand.
std::string TextLogRecordsOf(const std::string& bytes, const std::string& day);

// Which limit a message would go over, TEXTLIMIT n m: n a day to one number and n for one
// caller, m in all; a limit of 0 (or less) allows none.
enum class TextLimit { kNone, kNumber, kCaller, kAll };
TextLimit LimitReached(const TextCounts& counts, int each, int inAll);

}  // namespace ringstay
