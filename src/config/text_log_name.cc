#include "config/text_log_name.h"

namespace ringstay {

std::string TextLogName(const Settings& settings) {
  constexpr char kDefaultTextLog[] = "texts.dat";
  if (!settings.TEXTLOG.empty()) return settings.TEXTLOG;
  if (!settings.userDirOn) return kDefaultTextLog;
  const size_t folderEnd = settings.USERDIR.find_last_of("/\\");
  if (folderEnd == std::string::npos) return kDefaultTextLog;
  return settings.USERDIR.substr(0, folderEnd + 1) + kDefaultTextLog;
}

}  // namespace ringstay
