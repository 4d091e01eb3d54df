// A configuration read with ringstay's own reader, line by line, outside a session:
// nothing is shown, sent or logged, and a flag line reads the caller record quietly.
#pragma once

#include <string>

#include "config/config_reader.h"
#include "config/settings.h"
#include "platform/files/dos_files.h"
#include "platform/files/text_reader.h"

namespace ringstay {

class ConfigurationFile {
 public:
  // Relative names (the file itself, the caller record of a flag line) are taken from
  // `folder`; "" is the current directory.
  explicit ConfigurationFile(std::string folder = {});

  // Opens the file, its name resolved as the program resolves it.
  FileStatus Open(const std::string& configPath);
  // The next line without its line end; false at the end or on a read error (status()).
  bool NextLine(std::string& line) { return reader_.NextLine(line); }
  const FileStatus& status() const { return reader_.status(); }

  // Applies one line as the program does (comment lines included, which it skips).
  // False when the program would end its run on this line with code 1: a flag line
  // whose caller record cannot be read.
  bool Apply(const std::string& line);

  const Settings& settings() const { return settings_; }
  DosFiles& files() { return files_; }

 private:
  // The caller record as the flag line finds it, read without ending anything.
  class QuietFlags : public FlagSource {
   public:
    explicit QuietFlags(DosFiles& files) : files_(files) {}
    uint8_t CurrentFlags(const Settings& settings, int set) override;
    bool failed = false;

   private:
    DosFiles& files_;
  };

  DosFiles files_;
  Settings settings_;
  QuietFlags flags_{files_};
  TextReader reader_;
};

// Reads the whole file; an error when it cannot be opened or read.
FileStatus ReadSettingsFile(const std::string& configPath, const std::string& folder,
                            Settings& settings);

}  // namespace ringstay
