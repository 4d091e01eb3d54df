// The duplicate rules of the verified-number directory, and the search of a block of
// its records.
#pragma once

#include <string_view>

namespace ringstay {

// The `phone` field (or any stored text) holds `chosen`: once its blanks are off both
// ends and it is cleaned like a typed number, it equals `chosen`, or its last seven
// characters do, or it equals the last seven characters of `chosen`.
bool StoredPhoneHolds(std::string_view storedPhone, std::string_view chosen);
// The same for the `phone` field of every whole 60-byte record of `records`; the bytes
// of a trailing partial record are not looked at.
bool AnyRecordHolds(std::string_view records, std::string_view chosen);

}  // namespace ringstay
