// The configuration file's lines and their value rules.
#pragma once

#include <cstdint>
#include <string>

#include "config/keyword_table.h"
#include "config/settings.h"
#include "platform/files/dos_files.h"
#include "platform/files/text_reader.h"
#include "support/leading_number.h"

namespace ringstay {

// Where a flag line finds the caller's flag byte that its "N" positions keep: in the
// caller record as the file that EXITINFOPATH names holds it when the line is read.
class FlagSource {
 public:
  virtual ~FlagSource() = default;
  // Flag set `set` (0-3 for A-D) of that record.
  virtual uint8_t CurrentFlags(const Settings& settings, int set) = 0;
};

// Applies one line of the file (already split from its line end).
void ApplyConfigurationLine(Settings& settings, const std::string& line, FlagSource& flags);
// The keyword (in capitals) and the value of a line; false for a comment and for a line
// without a keyword, which change nothing.
bool SplitLine(const std::string& line, std::string& keyword, std::string& value);
// Applies every line of `file` in order, except that the lines of the entries read
// first (the log's: LOGPATH, LOGSTYLE) are applied before the others, so that the log
// is the file's last word on it from the start; the settings are those of the lines
// applied one by one. `file.status()` tells of a read error.
void ReadSettings(TextReader& file, Settings& settings, FlagSource& flags);

// Value rules. A number may follow blanks, but not a tab, and its decimal part rounds.
inline constexpr NumberForm kConfigurationNumbers{" ", DecimalPart::kRounded};
// What follows the first word of a value and the blanks after it (the m of TEXTLIMIT n
// m); empty when nothing does.
std::string SecondNumberText(const std::string& value);
LeadingNumber IntegerReading(const std::string& value);  // held to 16 bits
int16_t IntegerValue(const std::string& value);          // IntegerReading's value
float SecondsValue(const std::string& value);
std::string ModemStringValue(const std::string& value);  // capitals, "|" to CR
// The value as `rule` stores it; the numbers' rules leave it as written.
std::string ValueByRule(ValueRule rule, const std::string& value);

}  // namespace ringstay
