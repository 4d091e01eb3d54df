// Telling the layouts apart, decoding the record and encoding its changes.
#include "record/drop_file.h"

#include <algorithm>

#include "record/door32_sys.h"
#include "record/door_sys.h"
#include "record/exitinfo_layouts.h"

namespace ringstay {

std::optional<RecordLayout> DropFileLayout(const std::string& name, const std::string& firstBytes) {
  if (!firstBytes.empty() && IsDoor32SysName(name)) return RecordLayout::kDoor32Sys;
  if (!firstBytes.empty() && (IsDoorSysName(name) || LooksLikeDoorSys(firstBytes))) {
    return RecordLayout::kDoorSys;
  }
  const ExitInfoLayout* layout = ExitInfoLayoutForSize(firstBytes.size());
  if (layout == nullptr) return std::nullopt;
  return layout->id;
}

CallerRecord DecodeDropFile(RecordLayout layout, const std::string& firstBytes) {
  CallerRecord record;
  record.layout = layout;
  record.fileRead = firstBytes;
  if (layout == RecordLayout::kDoorSys || layout == RecordLayout::kDoor32Sys) {
    record.fields = layout == RecordLayout::kDoorSys ? DecodeDoorSys(firstBytes, record.sizeRead)
                                                     : DecodeDoor32Sys(firstBytes, record.sizeRead);
    // The directory copies the name field as a binary record holds it.
    std::string nameField(kCallerNameField.offset + 1 + kCallerNameField.width, '\0');
    WriteCountedText(nameField, kCallerNameField, record.fields.callerName);
    std::copy(nameField.begin(), nameField.end(), record.bytes.begin());
  } else {
    const std::string bytes = firstBytes.substr(0, kLargestRecordSize);
    record.sizeRead = firstBytes.size();
    record.fields = DecodeExitInfo(ExitInfoLayoutOf(layout), bytes);
    std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
  }
  return record;
}

void EncodeDropFileChanges(const CallerRecord& record, std::string& bytes) {
  // No host reads a DOOR32.SYS back: the upgrade reaches it through VALIDCOMMAND.
  if (record.layout == RecordLayout::kDoor32Sys) return;
  if (record.layout == RecordLayout::kDoorSys) {
    EncodeDoorSysChanges(record.fields, record.changed, bytes);
  } else {
    EncodeChangedFields(ExitInfoLayoutOf(record.layout), record.fields, record.changed, bytes);
  }
}

std::string TooShortReason(const std::string& name, size_t size) {
  if (size == 0) return name + " is empty: it holds no caller record";
  return name + " holds " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
         ", too few for a caller record (the smallest layout has " +
         std::to_string(kSmallestRecordSize) + ")";
}

}  // namespace ringstay
