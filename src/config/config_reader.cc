// The configuration file: keyword-value lines, read once at start-up, each applied
// through its keyword's entry of the table.
#include "config/config_reader.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <vector>

#include "config/flag_setting.h"
#include "platform/files/text_reader.h"
#include "support/strings.h"

namespace ringstay {

namespace {

void SetFlagLine(Settings& s, int set, const std::string& spec, FlagSource& flags) {
  // The bits kept by "N" come from the record as the file holds it now.
  const uint8_t current = flags.CurrentFlags(s, set);
  const auto index = static_cast<size_t>(set);
  s.anyFlagGiven = true;
  s.flagGiven[index] = true;
  s.newFlags[index] = ApplyFlagSpec(spec, current);
}

// The value in the setting's enum of the word `stored`; any other word stands for the
// enum's first value.
int WordValue(const Keyword& keyword, const std::string& stored) {
  for (const Word& word : keyword.words) {
    if (word.text == stored) return word.value;
  }
  return 0;
}

// The line's value in every place of its keyword's entry.
void ApplyKeyword(const Keyword& keyword, Settings& s, const std::string& value,
                  FlagSource& flags) {
  const std::string stored = ValueByRule(keyword.rule, value);
  if (keyword.text != nullptr) s.*keyword.text = stored;
  if (keyword.integer != nullptr) s.*keyword.integer = IntegerValue(value);
  if (keyword.secondInteger != nullptr) {
    const std::string second = SecondNumberText(value);
    if (!second.empty()) s.*keyword.secondInteger = IntegerValue(second);
  }
  if (keyword.seconds != nullptr) s.*keyword.seconds = SecondsValue(value);
  if (keyword.list.add != nullptr) keyword.list.add(s, stored);
  if (keyword.flagSet >= 0) SetFlagLine(s, keyword.flagSet, stored, flags);
  if (keyword.setWord != nullptr) keyword.setWord(s, WordValue(keyword, stored));
  // What a line switches on stays on, whatever later lines say.
  if (keyword.mark != nullptr) s.*keyword.mark = true;
}

}  // namespace

std::string ValueByRule(ValueRule rule, const std::string& value) {
  switch (rule) {
    case ValueRule::kCapitals:
    case ValueRule::kFlagSpecification:
    case ValueRule::kCapitalsList:
      return UpperCased(value);
    case ValueRule::kModemString:
      return ModemStringValue(value);
    case ValueRule::kText:
    case ValueRule::kTextList:
    case ValueRule::kInteger:
    case ValueRule::kSeconds:
      break;
  }
  return value;
}

std::string SecondNumberText(const std::string& value) {
  // The first number and the blanks after it are passed over.
  size_t at = value.find_first_not_of(' ');
  if (at == std::string::npos) return {};
  at = value.find(' ', at);
  if (at == std::string::npos) return {};
  at = value.find_first_not_of(' ', at);
  return at == std::string::npos ? std::string() : value.substr(at);
}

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
  if (!SplitLine(line, keyword, value)) return;
  // Keywords the table does not know are ignored, so files written for other versions
  // stay valid.
  if (const Keyword* known = FindKeyword(keyword)) ApplyKeyword(*known, settings, value, flags);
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
  std::vector<bool> appliedFirst(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string keyword;
    std::string value;
    if (!SplitLine(lines[i], keyword, value)) continue;
    const Keyword* known = FindKeyword(keyword);
    if (known != nullptr && known->readFirst) {
      ApplyKeyword(*known, settings, value, flags);
      appliedFirst[i] = true;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!appliedFirst[i]) ApplyConfigurationLine(settings, lines[i], flags);
  }
}

}  // namespace ringstay
