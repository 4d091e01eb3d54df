// The number under verification, from the menu to the directory record.
#pragma once

#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_block.h"
#include "platform/files/random_file.h"
#include "record/directory_entry.h"

namespace ringstay {

struct NumberChoice {
  // What the menu offers, resolved once: an edit of the data phone number later in the
  // run does not change it.
  std::vector<std::string> menuNumbers;
  std::string chosenNumber;  // digits only
  // As the modem dials it: area code cut, "1" put in front; for a text message, the
  // international form it goes to.
  std::string dialNumber;
  DirectoryEntry directoryEntry;
  RandomFile directoryFile;  // open from the duplicate check to the end of the run
  FileStamp directorySeen;   // the directory's file and the length its check searched
  WriteUndo directoryWrite;  // what the commit's record replaced, to take it back
  FileBlock readBlock;       // the one buffer the directory and bad-number scans read into
};

}  // namespace ringstay
