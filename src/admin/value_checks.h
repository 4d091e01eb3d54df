// Checks of single configuration values against what their keyword expects. Each takes
// the value as written and applies the keyword's own reading (capitals, the number
// rule); each returns the warning's text, or "" when the value is sound. A new kind of
// value gets a function of its own here.
#pragma once

#include <string>
#include <vector>

#include "config/keyword_table.h"
#include "config/settings.h"

namespace ringstay {

// Integers and seconds: a number by the program's rule, and an integer within 16 bits.
std::string NumberWarning(const Keyword& keyword, const std::string& value);
// A keyword whose entry has words to act (DISPLAY, SLOWMODEM, EDITPHONE, ...): the
// warning says what any other value does. "" for the other keywords.
std::string KnownWordWarning(const std::string& keyword, const std::string& value);
// EDITPHONE 0 or 1 after a line that switched more on: what a line switches on stays
// on. `settings` are those after the line.
std::string SwitchStaysOnWarning(const std::string& keyword, const std::string& value,
                                 const Settings& settings);
// AFLAG to DFLAG: up to eight of X, 1, -, 0 and N. A value too long and with a wrong
// character among the eight that count gets a warning for each.
std::vector<std::string> FlagSpecificationWarnings(const std::string& keyword,
                                                   const std::string& value);
// FOREGROUND and WINDOWFOREGROUND 0 to 31, BACKGROUND and WINDOWBACKGROUND 0 to 7,
// WINDOWFRAME 0 to 4: what the screen does with any other value.
std::string ColourWarning(const std::string& keyword, const std::string& value);
// MODEMINIT, MODEMRESET, OFFHOOK and ONHOOK: the modem carries out a command at its
// Enter (a "|"), and ringstay adds none.
std::string ModemStringWarning(const std::string& keyword, const std::string& value);
// LDSTART and LDSTOP: a time of day as hhmm.
std::string HoursWarning(const std::string& keyword, const std::string& value);
// AREACODE: three digits, compared with a number's first three.
std::string AreaCodeWarning(const std::string& value);

// True when `value` reads as a number by the program's rule: after leading blanks an
// optional sign and then a digit, or a point and a digit.
bool WrittenAsNumber(const std::string& value);
// "HOST:PORT" with a host and a port of 1 to 65535.
bool ValidHostAndPort(const std::string& hostAndPort);

// The values of the keywords of VERIFYBY TEXT: CODEMINUTES 1 to 1440, TEXTCOUNTRY 1 to
// 999, TEXTLIMIT's two numbers, a TEXTMESSAGE with {code}.
std::vector<std::string> TextSettingWarnings(const std::string& keyword, const std::string& value);

}  // namespace ringstay
