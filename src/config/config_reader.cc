// The configuration file: keyword-value lines, read once at start-up. Unknown keywords
// are ignored, so files written for other versions stay valid.
#include "config/config_reader.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <vector>

#include "config/flag_setting.h"
#include "support/strings.h"

namespace ringstay {

namespace {

std::string Capitals(const std::string& value) { return UpperCased(value); }

void SetFlagLine(Settings& s, int set, const std::string& value, FlagSource& flags) {
  // The bits kept by "N" come from the record as the file holds it now.
  const uint8_t current = flags.CurrentFlags(s, set);
  const auto index = static_cast<size_t>(set);
  s.anyFlagGiven = true;
  s.flagGiven[index] = true;
  s.newFlags[index] = ApplyFlagSpec(Capitals(value), current);
}

enum class TextRule { kAsWritten, kCapitals, kModemString };

struct TextKeyword {
  const char* name;
  std::string Settings::*setting;
  TextRule rule;
};

constexpr TextKeyword kTextKeywords[] = {
    {"SYSOPNAME", &Settings::SYSOPNAME, TextRule::kAsWritten},
    {"SYSNAME1", &Settings::SYSNAME1, TextRule::kAsWritten},
    {"SYSNAME2", &Settings::SYSNAME2, TextRule::kAsWritten},
    {"DEVICE", &Settings::DEVICE, TextRule::kAsWritten},
    {"DIALPREFIX", &Settings::DIALPREFIX, TextRule::kCapitals},
    {"LONGDISTANCE", &Settings::LONGDISTANCE, TextRule::kCapitals},
    {"MODEMINIT", &Settings::MODEMINIT, TextRule::kModemString},
    {"MODEMRESET", &Settings::MODEMRESET, TextRule::kModemString},
    {"LOGSTYLE", &Settings::LOGSTYLE, TextRule::kAsWritten},
    {"MODEMSUFFIX", &Settings::MODEMSUFFIX, TextRule::kCapitals},
    {"OFFHOOK", &Settings::OFFHOOK, TextRule::kModemString},
    {"ONHOOK", &Settings::ONHOOK, TextRule::kModemString},
    {"VALIDGOODBYE", &Settings::VALIDGOODBYE, TextRule::kAsWritten},
    {"EXITINFOPATH", &Settings::EXITINFOPATH, TextRule::kAsWritten},
    {"INVALIDGOODBYE", &Settings::INVALIDGOODBYE, TextRule::kAsWritten},
    {"LDGOODBYE", &Settings::LDGOODBYE, TextRule::kAsWritten},
    {"YOURCITYST", &Settings::YOURCITYST, TextRule::kAsWritten},
    {"HITANYKEY", &Settings::HITANYKEY, TextRule::kCapitals},
    {"SLOWMODEM", &Settings::SLOWMODEM, TextRule::kCapitals},
    {"DISPLAY", &Settings::DISPLAY, TextRule::kCapitals},
    {"TWITLINE", &Settings::TWITLINE, TextRule::kAsWritten},
    {"DOSSHELL", &Settings::DOSSHELL, TextRule::kCapitals},
    {"VALIDCOMMAND", &Settings::VALIDCOMMAND, TextRule::kAsWritten},
};

struct IntegerKeyword {
  const char* name;
  int16_t Settings::*setting;
};

constexpr IntegerKeyword kIntegerKeywords[] = {
    {"PORT", &Settings::PORT},
    {"MAXATTEMPTS", &Settings::MAXATTEMPTS},
    {"WAITTIME", &Settings::WAITTIME},
    {"FOREGROUND", &Settings::FOREGROUND},
    {"BACKGROUND", &Settings::BACKGROUND},
    {"WINDOWFOREGROUND", &Settings::WINDOWFOREGROUND},
    {"WINDOWBACKGROUND", &Settings::WINDOWBACKGROUND},
    {"WINDOWFRAME", &Settings::WINDOWFRAME},
    {"LDSTOP", &Settings::LDSTOP},
};

struct SecondsKeyword {
  const char* name;
  float Settings::*setting;
};

constexpr SecondsKeyword kSecondsKeywords[] = {
    {"MODEMTIMEOUT", &Settings::MODEMTIMEOUT},
    {"USERTIMEOUT", &Settings::USERTIMEOUT},
};

constexpr const char* kFlagKeywords[] = {"AFLAG", "BFLAG", "CFLAG", "DFLAG"};

// Keywords that do more than store their value; any other keyword is ignored.
void ApplySpecialKeyword(Settings& s, const std::string& keyword, const std::string& value,
                         FlagSource& flags) {
  // What a line switches on stays on, whatever later lines say.
  if (keyword == "LOGPATH") {
    s.LOGPATH = value;
    s.loggingOn = true;
  } else if (keyword == "USERDIR") {
    s.USERDIR = value;
    s.userDirOn = true;
  } else if (keyword == "BADNUMBER") {
    s.BADNUMBER = value;
    s.badNumberOn = true;
  } else if (keyword == "AREACODE") {
    // Room for five; later lines are ignored.
    if (s.areaCodeCount < static_cast<int>(s.AREACODE.size())) {
      s.AREACODE[static_cast<size_t>(s.areaCodeCount++)] = value;
    }
  } else if (keyword == "QUICKPHONE") {
    if (s.quickPhoneCount < static_cast<int>(s.QUICKPHONE.size())) {
      s.QUICKPHONE[static_cast<size_t>(s.quickPhoneCount++)] = Capitals(value);
    }
  } else if (keyword == "YOURCODELD") {
    if (Capitals(value) == "NOSTRIP") s.stripAreaCode = false;
  } else if (keyword == "EDITPHONE") {
    s.EDITPHONE = value;
    if (value == "1" || value == "2") s.editingAllowed = true;
    if (value == "2") s.permanentEdit = true;
  } else if (keyword == "SECLEVEL") {
    s.SECLEVEL = IntegerValue(value);
    s.secLevelGiven = true;
  } else if (keyword == "TIMELIMIT") {
    s.TIMELIMIT = IntegerValue(value);
    s.timeLimitGiven = true;
  } else if (keyword == "LDSTART") {
    s.LDSTART = IntegerValue(value);
    s.ldHoursGiven = true;
  } else {
    for (int set = 0; set < 4; ++set) {
      if (keyword == kFlagKeywords[set]) {
        SetFlagLine(s, set, value, flags);
        return;
      }
    }
  }
}

void ApplyKeyword(Settings& s, const std::string& keyword, const std::string& value,
                  FlagSource& flags) {
  for (const TextKeyword& entry : kTextKeywords) {
    if (keyword != entry.name) continue;
    switch (entry.rule) {
      case TextRule::kAsWritten:
        s.*entry.setting = value;
        break;
      case TextRule::kCapitals:
        s.*entry.setting = Capitals(value);
        break;
      case TextRule::kModemString:
        s.*entry.setting = ModemStringValue(value);
        break;
    }
    return;
  }
  for (const IntegerKeyword& entry : kIntegerKeywords) {
    if (keyword == entry.name) {
      s.*entry.setting = IntegerValue(value);
      return;
    }
  }
  for (const SecondsKeyword& entry : kSecondsKeywords) {
    if (keyword == entry.name) {
      s.*entry.setting = SecondsValue(value);
      return;
    }
  }
  ApplySpecialKeyword(s, keyword, value, flags);
}

}  // namespace

LeadingNumber IntegerReading(const std::string& value) {
  return ReadLeadingNumber(value, kConfigurationNumbers, INT16_MIN, INT16_MAX);
}

int16_t IntegerValue(const std::string& value) {
  return static_cast<int16_t>(IntegerReading(value).value);
}

float SecondsValue(const std::string& value) {
  return static_cast<float>(
      std::clamp<double>(ReadLeadingReal(value, kConfigurationNumbers), -FLT_MAX, FLT_MAX));
}

std::string ModemStringValue(const std::string& value) {
  std::string command = UpperCased(value);
  for (char& ch : command) {
    if (ch == '|') ch = '\r';
  }
  return command;
}

void ApplyConfigurationLine(Settings& settings, const std::string& line, FlagSource& flags) {
  std::string keyword;
  std::string value;
  if (SplitLine(line, keyword, value)) ApplyKeyword(settings, keyword, value, flags);
}

bool SplitLine(const std::string& line, std::string& keyword, std::string& value) {
  if (line.empty() || line[0] == '%') return false;
  // Everything before the first blank is the keyword; a line without one is all keyword.
  const int blank = FindCharClass(line, kClassBlank);
  keyword = blank == 0 ? line : line.substr(0, static_cast<size_t>(blank - 1));
  value = blank == 0 ? std::string() : line.substr(static_cast<size_t>(blank));
  UpperCaseInPlace(keyword);
  return !keyword.empty();
}

void ReadSettings(TextReader& file, Settings& settings, FlagSource& flags) {
  std::vector<std::string> lines;
  std::string line;
  while (file.NextLine(line)) lines.push_back(line);
  // The log is set up as the file leaves it before any line is applied, so that a line
  // that ends the run while the file is read (a flag line whose record is missing) is
  // logged where the run's other entries go, whichever line comes first.
  std::vector<bool> logLine(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string keyword;
    std::string value;
    if (!SplitLine(lines[i], keyword, value)) continue;
    if (keyword == "LOGPATH" || keyword == "LOGSTYLE") {
      ApplyKeyword(settings, keyword, value, flags);
      logLine[i] = true;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!logLine[i]) ApplyConfigurationLine(settings, lines[i], flags);
  }
}

}  // namespace ringstay
