// The program's fixed texts and the control characters its dialogue uses.
#pragma once

#include <cstdint>
#include <string>

namespace ringstay {

inline constexpr char kVersionText[] = "1.28R ";  // six characters, the last a blank
inline constexpr char kMonthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
inline constexpr char kCrLf[] = "\r\n";

inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kFormFeed = 12;
inline constexpr uint8_t kCarriageReturn = 13;
inline constexpr uint8_t kEscape = 27;

// A number of a date or a time as two digits: its last two, 0 for a negative one.
std::string TwoDigits(int n);

}  // namespace ringstay
