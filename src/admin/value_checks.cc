// The value checks of `ringstay-admin check`, one function for each kind of value.
#include "admin/value_checks.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "admin/display_text.h"
#include "admin/keyword_listing.h"
#include "admin/options.h"
#include "config/config_reader.h"
#include "support/strings.h"

namespace ringstay {

namespace {

bool Contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::vector<std::string> TextsOf(const std::vector<Word>& words) {
  std::vector<std::string> texts;
  for (const Word& word : words) texts.push_back(word.text);
  return texts;
}

// "OFF", "NOLDCALL nor LDCALL" after "is not" / "is neither", as English has it.
std::string Alternatives(const std::vector<std::string>& words) {
  // The result follows "is" in the warning, as in "is neither BINK nor FD".
  if (words.size() == 1) return "not " + words[0];
  if (words.size() == 2) return "neither " + words[0] + " nor " + words[1];
  std::string text = "not ";
  for (size_t i = 0; i < words.size(); ++i) {
    // Three words A, B and C would give "not A, B or C".
    text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  }
  return text;
}

// Empty text is not all digits, so an empty port or area code needs no separate guard against
// passing as a number.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::string NumberWarning(const Keyword& keyword, const std::string& value) {
  if (!IsNumericRule(keyword.rule)) return {};
  const std::string written = keyword.name + " " + ShownValue(value);
  const LeadingNumber read = IntegerReading(value);
  if (!read.digits) return written + " is not a number: it reads as 0";
  if (keyword.rule == ValueRule::kInteger && read.held) {
    return written + " is outside -32768..32767: it is stored as " + std::to_string(read.value);
  }
  return {};
}

std::string KnownWordWarning(const std::string& keyword, const std::string& value) {
  const Keyword* known = FindKeyword(keyword);
  if (known == nullptr || known->otherwise.empty()) return {};
  const std::vector<std::string> words = TextsOf(known->words);
  const std::string compared = ValueByRule(known->rule, value);
  if (Contains(words, compared) || Contains(known->quiet, compared)) return {};
  const std::string start = keyword + " " + ShownValue(value) + " is " + Alternatives(words) + ": ";
  // A word that only its case keeps from acting.
  if (known->rule == ValueRule::kText && Contains(words, UpperCased(value))) {
    return start + "the word is matched with its case, so " + known->otherwise;
  }
  return start + known->otherwise;
}

std::string SwitchStaysOnWarning(const std::string& keyword, const std::string& value,
                                 const Settings& settings) {
  if (keyword != "EDITPHONE") return {};
  const std::string rest = ": an earlier EDITPHONE line switched it on, and it stays on";
  if (value == "0" && settings.editing != Editing::kOff) {
    return "EDITPHONE 0 does not switch editing off" + rest;
  }
  if (value == "1" && settings.editing == Editing::kPermanent) {
    return "EDITPHONE 1 does not switch off the permanent change of the data phone" + rest;
  }
  return {};
}

std::vector<std::string> FlagSpecificationWarnings(const std::string& keyword,
                                                   const std::string& value) {
  const std::string spec = UpperCased(value);
  const std::string set(1, keyword[0]);
  if (spec.empty()) return {keyword + " is empty: every flag of set " + set + " is cleared"};
  const std::string written = keyword + " " + ShownValue(value);
  std::vector<std::string> warnings;
  if (spec.size() > 8) {
    warnings.push_back(written + " has " + std::to_string(spec.size()) +
                       " characters: only the last eight count, the first " +
                       std::to_string(spec.size() - 8) + " are ignored");
  }
  // Only the characters that count can do something the sysop did not mean.
  std::string strange;
  for (char ch : spec.substr(spec.size() > 8 ? spec.size() - 8 : 0)) {
    if (std::string("X1-0N").find(ch) == std::string::npos &&
        strange.find(ch) == std::string::npos) {
      strange += ch;
    }
  }
  if (!strange.empty()) {
    warnings.push_back(written + " holds " + Quoted(strange) +
                       (spec.size() > 8 ? " among the eight characters that count" : "") +
                       ", which is not one of X 1 - 0 N: the caller's flag there is kept, as "
                       "for N");
  }
  return warnings;
}

std::string ColourWarning(const std::string& keyword, const std::string& value) {
  if (!WrittenAsNumber(value)) return {};  // the number check has said it
  const int number = IntegerValue(value);
  const std::string written = keyword + " " + ShownValue(value);
  if (keyword == "FOREGROUND" || keyword == "WINDOWFOREGROUND") {
    if (number >= 0 && number <= 31) return {};
    // The attribute takes the colour from the four low bits and blinking from the fifth.
    const int taken = number & 31;
    return written + " is outside 0..31 (colours 0 to 15, 16 added for blinking): the screen " +
           "takes it as " + std::to_string(taken) + ", colour " + std::to_string(taken & 15) +
           ((taken & 16) != 0 ? ", blinking" : "");
  }
  if (keyword == "BACKGROUND" || keyword == "WINDOWBACKGROUND") {
    if (number >= 0 && number <= 7) return {};
    return written + " is outside 0..7: only its three low bits count, so the screen takes " +
           "it as " + std::to_string(number & 7);
  }
  if (keyword == "WINDOWFRAME") {
    if (number >= 0 && number <= 4) return {};
    return written + " is not a frame style (0 to 4): the banner is framed in style " +
           (number > 4 ? "4" : "0, a border of blanks");
  }
  return {};
}

std::string ModemStringWarning(const std::string& keyword, const std::string& value) {
  if (keyword != "MODEMINIT" && keyword != "MODEMRESET" && keyword != "OFFHOOK" &&
      keyword != "ONHOOK") {
    return {};
  }
  const std::string stored = UpperCased(value);
  if (keyword == "MODEMRESET" && stored == "NOATZ") return {};
  const size_t bar = stored.rfind('|');
  const std::string last = bar == std::string::npos ? stored : stored.substr(bar + 1);
  // Blanks after the last Enter only run ahead of the next command, which modems allow.
  if (last.find_first_not_of(' ') == std::string::npos) return {};
  return keyword + " " + ShownValue(value) +
         " does not end in |: ringstay adds no Enter, so the modem never carries out " +
         ShownValue(last);
}

std::string HoursWarning(const std::string& keyword, const std::string& value) {
  if (!WrittenAsNumber(value)) return {};  // the number check has said it
  const int hhmm = IntegerValue(value);
  // The test for a negative number is needed: -5 / 100 is 0 and -5 % 100 is -5, so both other
  // limits would let it through. 1260 fails on its minutes, 2400 on its hours.
  const bool timeOfDay = hhmm >= 0 && hhmm / 100 <= 23 && hhmm % 100 <= 59;
  // Blanks around the digits do not change the reading.
  const size_t first = value.find_first_not_of(' ');
  const size_t last = value.find_last_not_of(' ');
  // Both positions exist, since a blank value has already returned. The number of digits is not
  // checked, so "830" passes like "0830", but "8:30" goes on to the warning.
  if (timeOfDay && AllDigits(value.substr(first, last + 1 - first))) return {};
  const std::string start =
      keyword + " " + ShownValue(value) + " is not a time of day as hhmm (0000 to 2359): ";
  if (!timeOfDay) {
    return start + "ringstay compares the time, as hhmm, with " + std::to_string(hhmm);
  }
  // Hours and minutes are known to be in range here, so the text is five characters and fits.
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", hhmm / 100, hhmm % 100);
  return start + "ringstay reads it as " + std::to_string(hhmm) + ", that is " + clock;
}

std::string AreaCodeWarning(const std::string& value) {
  const std::string written = "AREACODE " + ShownValue(value);
  // An empty value is left to the length check below.
  if (!value.empty() && !AllDigits(value)) {
    return written + " holds a character that is not a digit: it never matches, since " +
           "phone numbers are digits only";
  }
  if (value.size() != 3) {
    return written + " is not three digits: a number's first three digits never match it";
  }
  return {};
}

bool WrittenAsNumber(const std::string& value) { return IntegerReading(value).digits; }

bool ValidHostAndPort(const std::string& hostAndPort) {
  // The last colon divides, so "[::1]:23" gives "[::1]" and "23". Refusing a colon at the start
  // keeps the host non-empty, which front() and back() below rely on.
  const size_t colon = hostAndPort.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string host = hostAndPort.substr(0, colon);
  if (host.find_first_of("/ \t") != std::string::npos) return false;
  const bool bracketed = host.front() == '[';
  // Brackets must come as a pair with something between them: "[::1" and "[]" are refused.
  if (bracketed != (host.back() == ']') || (bracketed && host.size() < 3)) return false;
  // Without brackets "::1:23" could be divided in more than one way, so it is refused.
  if (!bracketed && host.find(':') != std::string::npos) return false;
  // The port is a number or a service name, as the connection looks it up.
  const std::string port = hostAndPort.substr(colon + 1);
  long number = 0;
  // A port of digits alone is judged by its range and never as a service name: "0" and "65536"
  // fail.
  if (AllDigits(port)) return ParseWholeNumber(port, 1, 65535, number);
  // The cast matters because isalpha is undefined for a negative char.
  const bool letterFirst = !port.empty() && std::isalpha(static_cast<unsigned char>(port[0]));
  return letterFirst && port.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
                            std::string::npos;
}

std::vector<std::string> TextSettingWarnings(const std::string& keyword, const std::string& value) {
  const std::string written = keyword + " " + ShownValue(value);
  const int number = IntegerValue(value);
  std::vector<std::string> warnings;
  if (keyword == "CODEMINUTES" && (number < 1 || number > 1440)) {
    warnings.push_back(written + " is outside 1..1440: ringstay keeps a code good for " +
                       std::to_string(number < 1 ? 1 : 1440) + " minutes");
  }
  if (keyword == "TEXTCOUNTRY" && (number < 1 || number > 999)) {
    warnings.push_back(written +
                       " is no country calling code (1..999): a run verified by text ends with "
                       "exit code 1");
  }
  if (keyword == "TEXTLIMIT") {
    const std::string second = SecondNumberText(value);
    if (number <= 0) warnings.push_back(written + ": no text message is ever sent to a number");
    if (second.empty()) {
      warnings.push_back(written + " has one number: the limit in all stays as it was (50)");
    } else if (!IntegerReading(second).digits) {
      warnings.push_back(written + ": the limit in all is not a number: it reads as 0");
    } else if (IntegerValue(second) <= 0) {
      warnings.push_back(written + ": no text message is ever sent");
    }
  }
  if (keyword == "TEXTMESSAGE" && value.find("{code}") == std::string::npos) {
    warnings.push_back(written + " holds no {code}: a run verified by text ends with exit code 1");
  }
  return warnings;
}

}  // namespace ringstay
