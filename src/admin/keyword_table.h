// Every configuration keyword the program knows: its value rule, a short word on what
// it does, and how its stored setting reads back for the operator.
#pragma once

#include <string>
#include <vector>

#include "config/settings.h"

namespace ringstay {

enum class ValueRule {
  kText,
  kCapitals,
  kModemString,
  kInteger,
  kSeconds,
  kFlagSpecification,
  kTextList,
  kCapitalsList,
};

struct KeywordInfo {
  std::string keyword;  // in capitals
  ValueRule rule;
  std::string purpose;
  std::string (*stored)(const Settings& settings);  // the setting as it now stands
};

const std::vector<KeywordInfo>& Keywords();
// The entry for a keyword in capitals, or nullptr.
const KeywordInfo* FindKeyword(const std::string& keyword);
// The known keyword nearest to `keyword` by edit distance, or "" when none is close
// enough to be a plausible typo.
std::string NearestKeyword(const std::string& keyword);

bool IsNumericRule(ValueRule rule);

}  // namespace ringstay
