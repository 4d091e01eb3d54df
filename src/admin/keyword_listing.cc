// A keyword's setting read back for the operator, from where its entry puts the value.
#include "admin/keyword_listing.h"

#include <algorithm>
#include <sstream>

#include "admin/display_text.h"
#include "admin/edit_distance.h"
#include "config/config_reader.h"

namespace ringstay {

namespace {

std::string Seconds(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string List(const std::vector<std::string>& entries) {
  std::string shown = "[";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) shown += ", ";
    shown += Quoted(entries[i]);
  }
  return shown + "]";
}

std::string Flags(const Settings& s, int set) {
  if (!s.flagGiven[static_cast<size_t>(set)]) return "not given";
  std::string bits;
  for (int bit = 7; bit >= 0; --bit)
    bits += (s.newFlags[static_cast<size_t>(set)] >> bit) & 1 ? '1' : '0';
  return bits + " (bits 7..0)";
}

void Add(std::string& shown, const std::string& more) {
  shown += (shown.empty() ? "" : ", ") + more;
}

}  // namespace

std::string StoredSetting(const Keyword& keyword, const Settings& s, const std::string& value) {
  const bool marked = keyword.mark != nullptr && s.*keyword.mark;
  const bool notGiven = keyword.mark != nullptr && keyword.markName.empty() && !marked;
  std::string shown;
  if (keyword.text != nullptr) {
    shown = Quoted(s.*keyword.text);
  } else if (keyword.integer != nullptr) {
    shown = notGiven ? "not given" : std::to_string(s.*keyword.integer);
    if (keyword.secondInteger != nullptr) shown += " " + std::to_string(s.*keyword.secondInteger);
  } else if (keyword.seconds != nullptr) {
    shown = Seconds(s.*keyword.seconds);
  } else if (keyword.list.entries != nullptr) {
    shown = List(keyword.list.entries(s));
  } else if (keyword.flagSet >= 0) {
    shown = Flags(s, keyword.flagSet);
  } else if (keyword.switched == nullptr) {
    shown = Quoted(ValueByRule(keyword.rule, value));  // a value kept in no place: as read
  }
  if (!keyword.markName.empty()) Add(shown, keyword.markName + " " + (marked ? "on" : "off"));
  if (keyword.switched != nullptr) Add(shown, keyword.switched(s));
  return shown;
}

std::string NearestKeyword(const std::string& keyword) {
  std::string nearest;
  size_t best = 0;
  for (const Keyword& known : Keywords()) {
    const size_t distance = EditDistance(keyword, known.name);
    if (nearest.empty() || distance < best) {
      nearest = known.name;
      best = distance;
    }
  }
  // Beyond this a suggestion is more confusing than helpful.
  const size_t plausible = std::max<size_t>(2, std::max(keyword.size(), nearest.size()) / 3);
  return best <= plausible ? nearest : std::string();
}

bool IsNumericRule(ValueRule rule) {
  return rule == ValueRule::kInteger || rule == ValueRule::kSeconds;
}

}  // namespace ringstay
