// The program's configuration reader, driven line by line over the quiet machine.
#include "admin/quiet_config.h"

#include "config/config_reader.h"
#include "io/run_end.h"

namespace ringstay {

QuietConfiguration::QuietConfiguration(std::string folder) : machine_(std::move(folder)) {}

FileStatus QuietConfiguration::Open(const std::string& configPath) {
  program_.configPath = configPath;
  return reader_.Open(machine_.files.HostPath(configPath));
}

int QuietConfiguration::Apply(const std::string& line) {
  if (!line.empty() && line[0] == '%') return kRunGoesOn;
  // Logging is off while the line is applied, so that an abort on a flag line leaves
  // the operator's log alone; a LOGPATH line itself is kept.
  Settings& settings = program_.settings;
  const std::string logPath = settings.LOGPATH;
  const bool loggingOn = settings.loggingOn;
  settings.LOGPATH.clear();
  settings.loggingOn = false;
  int code = kRunGoesOn;
  try {
    ApplyConfigurationLine(program_, line);
  } catch (const RunEnded& end) {
    code = end.code;
  }
  if (settings.LOGPATH.empty() && !settings.loggingOn) {
    settings.LOGPATH = logPath;
    settings.loggingOn = loggingOn;
  }
  return code;
}

FileStatus ReadSettingsQuietly(const std::string& configPath, const std::string& folder,
                               Settings& settings) {
  QuietConfiguration configuration(folder);
  const FileStatus opened = configuration.Open(configPath);
  if (!opened.ok()) return opened;
  std::string line;
  while (configuration.NextLine(line)) configuration.Apply(line);
  if (!configuration.status().ok()) return configuration.status();
  settings = configuration.settings();
  return {};
}

}  // namespace ringstay
