// DOOR.SYS, the text drop file of most BBS packages on Linux: one value a line (52
// lines, or 31 in the short form), CR LF or LF alone. Lines are counted from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/caller_fields.h"

namespace ringstay {

// The lines that hold the fields, counted from 1.
struct DoorSysLineNumbers {
  size_t port;  // "COM1:", or "COM0:" for a caller at the local console
  size_t rate;
  size_t callerName;
  size_t location;
  size_t homePhone;
  size_t dataPhone;
  size_t password;
  size_t securityLevel;  // written back
  size_t secondsLeft;    // only made, for a test's file
  size_t minutesLeft;    // the time limit
  size_t flags;          // written back: the flags' letters
  size_t userRecordNumber;
  size_t count;  // the long form
};

inline constexpr DoorSysLineNumbers kDoorSysLine{
    .port = 1,
    .rate = 2,
    .callerName = 10,
    .location = 11,
    .homePhone = 12,
    .dataPhone = 13,
    .password = 14,
    .securityLevel = 15,
    .secondsLeft = 18,
    .minutesLeft = 19,
    .flags = 23,
    .userRecordNumber = 26,
    .count = 52,
};

// The name DOOR.SYS in any case, in any folder.
bool IsDoorSysName(const std::string& name);
// A text whose first line is a serial port such as "COM1:".
bool LooksLikeDoorSys(const std::string& firstBytes);

// The fields of a DOOR.SYS text; missing lines read as empty. `lines` is set to the
// number of lines the text holds. Ctrl-Z bytes end the text only at its very end.
CallerFields DecodeDoorSys(const std::string& text, size_t& lines);
// Writes what the run changed that a host reads back: the security level (line 15) and,
// when the flags' letters changed, the flags (line 23) in the form the host wrote them
// (letters in their own columns or letters alone, at least as wide). Every other byte
// stays as it was; lines the file lacks are added empty.
void EncodeDoorSysChanges(const CallerFields& fields, uint8_t changed, std::string& text);
// A DOOR.SYS of the long form, CR LF after each line, for a test of the door: the
// lines read hold `fields`, the seconds left go with the minutes, every other line is 0.
std::string EncodeDoorSys(const CallerFields& fields);

// Flag set A bit 0 is "A", set A bit 7 "H", set B bit 0 "I" ... set D bit 1 "Z"; the
// bits past "Z" have no letter.
std::string FlagLetters(const std::array<uint8_t, 4>& flags);
std::array<uint8_t, 4> FlagsFromLetters(const std::string& letters);

// The texts hosts write in place of a password they do not give away ("X", "NOPE",
// "<encrypted>", an empty line ...).
bool IsStandInPassword(const std::string& password);

}  // namespace ringstay
