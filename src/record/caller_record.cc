// The record's changes, each noted so that a save writes it and nothing else.
#include "record/caller_record.h"

#include "record/exitinfo_layouts.h"

namespace ringstay {

// Each setter stores its value and raises the matching bit in `changed`, even when the value is
// the same as before; the describing functions only turn the layout and size into text.
void CallerRecord::setFlags(int set, uint8_t value) {
  fields.flags[static_cast<size_t>(set & 3)] = value;
  // Set 2 gives 1 << 2 = 0x04; the mask wraps a set of 4 to 0.
  changed = static_cast<uint8_t>(changed | (kChangedFlagsA << (set & 3)));
}

void CallerRecord::setSecurityLevel(int16_t value) {
  fields.securityLevel = value;
  changed |= kChangedSecurityLevel;
}

void CallerRecord::setTimeLimit(int16_t value) {
  fields.timeLimit = value;
  changed |= kChangedTimeLimit;
}

void CallerRecord::setDataPhone(const std::string& number) {
  fields.dataPhone = layout == RecordLayout::kDoorSys || layout == RecordLayout::kDoor32Sys
                         ? number
                         : number.substr(0, ExitInfoLayoutOf(layout).dataPhone.width);
  changed |= kChangedDataPhone;
}

int32_t CallerRecord::rateShown() const {
  if (layout == RecordLayout::kDoorSys || layout == RecordLayout::kDoor32Sys) return fields.baud;
  return static_cast<uint16_t>(fields.baud);
}

std::string RecordFileKind(RecordLayout layout) {
  switch (layout) {
    case RecordLayout::kDoorSys:
      return "DOOR.SYS";
    case RecordLayout::kDoor32Sys:
      return "DOOR32.SYS";
    default:
      return "EXITINFO.BBS";
  }
}

std::string DescribeRecord(const CallerRecord& record) {
  if (record.layout == RecordLayout::kDoorSys || record.layout == RecordLayout::kDoor32Sys) {
    return RecordFileKind(record.layout) + " record, " + std::to_string(record.sizeRead) +
           (record.sizeRead == 1 ? " line" : " lines");
  }
  return std::string(ExitInfoLayoutOf(record.layout).name) + ", " +
         std::to_string(record.sizeRead) + (record.sizeRead == 1 ? " byte" : " bytes");
}

}  // namespace ringstay
