// DOOR.SYS, the text drop file of most BBS packages on Linux: one value a line (52
// lines, or 31 in the short form), CR LF or LF alone. Lines are counted from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "record/caller_record.h"

namespace ringstay {

inline constexpr size_t kDoorSysLevelLine = 15;
inline constexpr size_t kDoorSysFlagsLine = 23;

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

// Flag set A bit 0 is "A", set A bit 7 "H", set B bit 0 "I" ... set D bit 1 "Z"; the
// bits past "Z" have no letter.
std::string FlagLetters(const std::array<uint8_t, 4>& flags);
std::array<uint8_t, 4> FlagsFromLetters(const std::string& letters);

// The texts hosts write in place of a password they do not give away ("X", "NOPE",
// "<encrypted>", an empty line ...).
bool IsStandInPassword(const std::string& password);

}  // namespace ringstay
