// The caller's EXITINFO.BBS record (record 1, 1493 bytes), decoded field by field.
// Bytes the program does not use are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ringstay {

inline constexpr size_t kCallerRecordSize = 1493;

// A length byte followed by a character area of fixed width.
struct CountedText {
  size_t offset;
  size_t width;
};

inline constexpr CountedText kCallerNameField{241, 35};
inline constexpr CountedText kLocationField{277, 25};
inline constexpr CountedText kPasswordField{303, 15};
inline constexpr CountedText kDataPhoneField{319, 12};
inline constexpr CountedText kHomePhoneField{332, 12};

class CallerRecord {
 public:
  std::array<uint8_t, kCallerRecordSize> bytes{};

  // The first n characters of the area, n the length byte; the whole area when n is
  // larger than the width.
  std::string Text(CountedText field) const;
  // The text at the start of the area, cut or blank-padded to the width; the length
  // byte is the number of characters kept.
  void SetText(CountedText field, const std::string& text);

  int16_t baud() const { return Word(0); }
  std::string callerName() const { return Text(kCallerNameField); }
  std::string location() const { return Text(kLocationField); }
  std::string password() const { return Text(kPasswordField); }
  std::string dataPhone() const { return Text(kDataPhoneField); }
  std::string homePhone() const { return Text(kHomePhoneField); }
  // Flag sets A-D are 0-3.
  uint8_t flags(int set) const { return bytes[361 + static_cast<size_t>(set & 3)]; }
  void setFlags(int set, uint8_t value) { bytes[361 + static_cast<size_t>(set & 3)] = value; }
  int16_t securityLevel() const { return Word(373); }
  void setSecurityLevel(int16_t value) { SetWord(373, value); }
  int16_t timeLimit() const { return Word(435); }
  void setTimeLimit(int16_t value) { SetWord(435, value); }
  int16_t userRecordNumber() const { return Word(445); }

  int16_t Word(size_t offset) const;
  void SetWord(size_t offset, int16_t value);
};

}  // namespace ringstay
