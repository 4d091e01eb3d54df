// The log's entries, read back.
#include "fakes/log_entries.h"

namespace ringstay {

std::vector<std::string> LogEntriesOf(const std::string& log) {
  std::vector<std::string> entries;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 2;
    // The mark, a blank, dd Mon hh:mm:ss, " RGST ", the text.
    if (line.size() >= 23 && line.compare(17, 6, " RGST ") == 0) {
      entries.push_back(line.substr(0, 1) + line.substr(23));
    }
  }
  return entries;
}

}  // namespace ringstay
