// A drop file as the host wrote it: its layout told from its name and first bytes, the
// caller record decoded from them, and the run's changes encoded back into it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "record/caller_record.h"

namespace ringstay {

// A DOOR.SYS has a few hundred bytes; nothing past this is a field of any layout.
inline constexpr size_t kDropFileReadLimit = 65536;

// DOOR32.SYS by its name, DOOR.SYS by its name or its first line, an EXITINFO.BBS layout by the size; nullopt
// for a file too short for any layout (an empty file always is).
std::optional<RecordLayout> DropFileLayout(const std::string& name, const std::string& firstBytes);
// The record in `firstBytes` (up to kDropFileReadLimit bytes of the file).
CallerRecord DecodeDropFile(RecordLayout layout, const std::string& firstBytes);
// Writes what the run changed (record.changed) into `bytes`, the file as read, where
// the record's layout keeps it; every other byte stays. A DOOR.SYS may change length.
void EncodeDropFileChanges(const CallerRecord& record, std::string& bytes);
// Why a file of `size` bytes holds no record, naming it as `name`.
std::string TooShortReason(const std::string& name, size_t size);

}  // namespace ringstay
