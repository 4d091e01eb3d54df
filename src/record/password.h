// The caller's password as the host's record keeps it: the plain text, a CRC of it
// (RemoteAccess 2.x), or nothing a caller could be asked for.
#pragma once

#include <cstdint>
#include <string>

#include "record/caller_record.h"

namespace ringstay {

// CRC-32 (reflected polynomial 0xEDB88320, register from 0xFFFFFFFF, no final
// inversion) of the text in capitals, as RemoteAccess 2.x stores passwords.
uint32_t PasswordCrc(const std::string& text);
// False when the record holds no password: none in the layout, an empty one, a stand-in
// that a host writes instead, or a CRC that stands for none (0 or 0xFFFFFFFF).
bool PasswordKnown(const CallerRecord& record);
// `typed` as ReadLine returns it. Never true for a record without a password: a
// call-back that whoever answers can complete with Enter proves nothing.
bool PasswordMatches(const CallerRecord& record, const std::string& typed);

}  // namespace ringstay
