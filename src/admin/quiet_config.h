// Reads a configuration with the program's own reader, outside a session: over a quiet
// machine, with every end of the run caught and nothing written to the log.
#pragma once

#include <memory>
#include <string>

#include "admin/quiet_machine.h"
#include "app/program.h"
#include "platform/dos_files.h"

namespace ringstay {

inline constexpr int kRunGoesOn = -1;

class QuietConfiguration {
 public:
  // Relative names (the file itself, the caller record of a flag line) are taken
  // from `folder`; "" is the current directory.
  explicit QuietConfiguration(std::string folder = {});

  // Opens the file, its name resolved as the program resolves it.
  FileStatus Open(const std::string& configPath);
  // The next line without its line end; false at the end or on a read error (status()).
  bool NextLine(std::string& line) { return reader_.NextLine(line); }
  const FileStatus& status() const { return reader_.status(); }

  // Applies one line as the program does (comment lines included, which it skips).
  // Returns the exit code when the program would end its run on this line (a flag
  // line whose caller record is missing), else kRunGoesOn. The log entries of such an
  // end are not written.
  int Apply(const std::string& line);

  const Settings& settings() const { return program_.settings; }
  Program& program() { return program_; }

 private:
  QuietMachine machine_;
  Program program_{machine_.machine};
  TextReader reader_;
};

// Reads the whole file; an error when it cannot be opened or read.
FileStatus ReadSettingsQuietly(const std::string& configPath, const std::string& folder,
                               Settings& settings);

}  // namespace ringstay
