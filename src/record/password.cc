// The password check against each layout, and the refusal of a record without one.
#include "record/password.h"

#include <array>

#include "record/door_sys.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

uint32_t PasswordCrc(const std::string& text) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : UpperCased(text)) {
    crc = kCrcTable[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}

bool PasswordKnown(const CallerRecord& record) {
  switch (record.layout) {
    case RecordLayout::kQuickBbs:
    case RecordLayout::kDoor32Sys:
      return false;
    case RecordLayout::kRemoteAccess2:
      return record.fields.passwordCrc != 0 && record.fields.passwordCrc != 0xFFFFFFFFu;
    case RecordLayout::kDoorSys:
      return !IsStandInPassword(record.password());
    case RecordLayout::kRemoteAccess1:
      return !record.password().empty();
  }
  return false;
}

bool PasswordMatches(const CallerRecord& record, const std::string& typed) {
  if (!PasswordKnown(record)) return false;
  if (record.layout == RecordLayout::kRemoteAccess2) {
    return PasswordCrc(typed) == record.fields.passwordCrc;
  }
  // Exact but for the case of the letters, which the prompt has already made capitals.
  return UpperCased(record.password()) == UpperCased(typed);
}

}  // namespace ringstay
