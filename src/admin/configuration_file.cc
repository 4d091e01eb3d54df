// The program's configuration reader over the tools' own view of the files.
#include "admin/configuration_file.h"

#include "platform/files/whole_file.h"
#include "record/drop_file.h"

namespace ringstay {

uint8_t ConfigurationFile::QuietFlags::CurrentFlags(const Settings& settings, int set) {
  const std::string& name = settings.EXITINFOPATH;
  std::string bytes;
  if (!files_.Exists(name) ||
      !ReadFilePrefix(files_, files_.HostPath(name), kDropFileReadLimit, bytes).ok()) {
    failed = true;
    return 0;
  }
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  if (!layout) {
    failed = true;
    return 0;
  }
  return DecodeDropFile(*layout, bytes).flags(set);
}

ConfigurationFile::ConfigurationFile(std::string folder) : files_(std::move(folder)) {}

FileStatus ConfigurationFile::Open(const std::string& configPath) {
  return reader_.Open(files_, files_.HostPath(configPath));
}

bool ConfigurationFile::Apply(const std::string& line) {
  // The mark is per line: without this reset one bad flag line would make later lines look failed
  // too.
  flags_.failed = false;
  ApplyConfigurationLine(settings_, line, flags_);
  return !flags_.failed;
}

FileStatus ReadSettingsFile(const std::string& configPath, const std::string& folder,
                            Settings& settings) {
  ConfigurationFile configuration(folder);
  const FileStatus opened = configuration.Open(configPath);
  if (!opened.ok()) return opened;
  std::string line;
  while (configuration.NextLine(line)) configuration.Apply(line);
  if (!configuration.status().ok()) return configuration.status();
  // Reached only after a complete read, so on an error the caller's settings stay as they were.
  settings = configuration.settings();
  return {};
}

}  // namespace ringstay
