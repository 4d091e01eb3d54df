// The refusals, from the file that is out of place to the password no caller can give.
#include "record/record_refusal.h"

#include "record/door_sys.h"
#include "record/password.h"

namespace ringstay {

namespace {

// "line 14 of DOOR.SYS"
std::string PasswordLine() {
  return "line " + std::to_string(kDoorSysLine.password) + " of DOOR.SYS";
}

bool HoldsControlByte(const std::string& text) {
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

std::string NoPasswordHint(const CallerRecord& record) {
  switch (record.layout) {
    case RecordLayout::kQuickBbs:
      return "a QuickBBS-style record has no password field; let the BBS write DOOR.SYS or "
             "an RA 2.x record";
    case RecordLayout::kDoor32Sys:
      return "DOOR32.SYS has no password field; verify by a text message (VERIFYBY TEXT)";
    case RecordLayout::kDoorSys:
      return PasswordLine() + (record.password().empty()
                                   ? " is empty"
                                   : " holds a stand-in that hosts write instead of the password");
    default:
      return {};
  }
}

}  // namespace

std::optional<RecordRefusal> RefusalOf(const CallerRecord& record) {
  const std::string kind = RecordFileKind(record.layout);
  if (!record.fields.levelReadable) {
    return RecordRefusal{kind + " line " + std::to_string(kDoorSysLine.securityLevel) +
                             ", the security level, is not a number",
                         "the lines of the file are out of place: a password line that holds "
                         "a line end shifts every line after it"};
  }
  if (!PasswordKnown(record)) {
    return RecordRefusal{kind + " holds no password for this caller", NoPasswordHint(record)};
  }
  // A CRC keeps neither the length nor the bytes of the password.
  if (record.layout == RecordLayout::kRemoteAccess2) return std::nullopt;
  const std::string& password = record.password();
  const std::string untypable = kind + " holds a password no caller can type";
  const bool doorSys = record.layout == RecordLayout::kDoorSys;
  if (HoldsControlByte(password)) {
    return RecordRefusal{untypable, doorSys ? PasswordLine() +
                                                  " holds control characters: the host wrote a "
                                                  "digest of the password, not the password"
                                            : "the password holds control characters"};
  }
  if (password.size() > kLongestTypedPassword) {
    return RecordRefusal{untypable, (doorSys ? PasswordLine() : "the password") + " has " +
                                        std::to_string(password.size()) +
                                        " characters; the password prompt takes " +
                                        std::to_string(kLongestTypedPassword)};
  }
  return std::nullopt;
}

}  // namespace ringstay
