// DOOR32.SYS, the text drop file of the hosts that hand a door a socket: eleven lines,
// CR LF or LF alone, counted from 1. It holds no password and no phone number, and no
// host reads it back, so nothing is ever written into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "record/caller_fields.h"

namespace ringstay {

struct Door32SysLineNumbers {
  size_t commType;  // 0 local (standard input and output), 1 serial, 2 telnet (a socket)
  size_t commHandle;
  size_t rate;
  size_t bbsName;
  size_t userRecordNumber;  // 1 is the first
  size_t realName;          // the caller's name
  size_t alias;
  size_t securityLevel;
  size_t minutesLeft;  // the time limit
  size_t emulation;
  size_t node;
  size_t count;
};

inline constexpr Door32SysLineNumbers kDoor32SysLine{
    .commType = 1,
    .commHandle = 2,
    .rate = 3,
    .bbsName = 4,
    .userRecordNumber = 5,
    .realName = 6,
    .alias = 7,
    .securityLevel = 8,
    .minutesLeft = 9,
    .emulation = 10,
    .node = 11,
    .count = 11,
};

// The name DOOR32.SYS in any case, in any folder.
bool IsDoor32SysName(const std::string& name);

// The fields of a DOOR32.SYS text; missing lines read as empty. `lines` is set to the
// number of lines the text holds. The rate never reads as 0: the caller is remote.
CallerFields DecodeDoor32Sys(const std::string& text, size_t& lines);

// Where the caller is, as lines 1 and 2 give it.
enum class Door32CommType { kLocal = 0, kSerial = 1, kTelnet = 2 };
struct Door32Connection {
  std::optional<Door32CommType> commType;  // none: line 1 is no known comm type
  int handle = -1;                         // -1: line 2 holds no descriptor
  std::string commTypeLine;                // line 1 as written, for a refusal
};
Door32Connection Door32ConnectionOf(const std::string& text);

// A DOOR32.SYS for a test of the door: comm type and handle, then `fields`.
std::string EncodeDoor32Sys(const CallerFields& fields, int commType, int handle);

}  // namespace ringstay
