// The duplicate rules of the verified-number directory, and the search of its records.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/dos_files.h"
#include "platform/files/file_block.h"
#include "platform/files/random_file.h"

namespace ringstay {

// `chosen` is a duplicate of the number a `phone` field (or any stored text) holds:
// once the field's blanks are off both ends and it is cleaned like a typed number, it
// equals `chosen`, or its last seven characters do, or it equals the last seven
// characters of `chosen`. Whoever verified that number, it is refused.
bool IsDirectoryDuplicate(std::string_view storedPhone, std::string_view chosen);

// The ways the records can be searched: a record at a time in 16-byte vectors, which
// every x86-64 processor has, or two at a time in 32-byte vectors. They find the same.
enum class RecordScan { kBaseline, kWide };

// Whether this processor can run `scan`.
bool ProcessorRuns(RecordScan scan);

// IsDirectoryDuplicate for the `phone` field of every whole 60-byte record of
// `records`; the bytes of a trailing partial record are not looked at. AnyRecordHolds
// runs the fastest scan this processor has.
bool AnyRecordHolds(std::string_view records, std::string_view chosen);
bool AnyRecordHoldsBy(RecordScan scan, std::string_view records, std::string_view chosen);

// Searches the whole records of `file` from byte `from` (a record's start) to the end
// through `block`. `end` is where the file ended: the length searched up to.
FileStatus SearchDirectory(const RandomFile& file, uint64_t from, FileBlock& block,
                           std::string_view chosen, bool& holds, uint64_t& end);

}  // namespace ringstay
