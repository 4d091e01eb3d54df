// The operator's view of the keyword table: a setting as the program stores it, and the
// keyword a typo was meant to be.
#pragma once

#include <string>

#include "config/keyword_table.h"
#include "config/settings.h"

namespace ringstay {

// The setting of `keyword` as it now stands, after a line whose value was `value`.
std::string StoredSetting(const Keyword& keyword, const Settings& settings,
                          const std::string& value);
// The known keyword nearest to `keyword` by edit distance, or "" when none is close
// enough to be a plausible typo.
std::string NearestKeyword(const std::string& keyword);

bool IsNumericRule(ValueRule rule);

}  // namespace ringstay
