// The directory commands. Changes are made under an exclusive lock on the directory
// file, and never leave a partial record behind.
#include "admin/directory_command.h"

#include <iomanip>
#include <sstream>

#include "admin/admin_files.h"
#include "admin/configuration_file.h"
#include "admin/directory_records.h"
#include "admin/display_text.h"
#include "admin/options.h"
#include "admin/usage_error.h"
#include "platform/files/random_file.h"
#include "platform/files/whole_file.h"
#include "record/directory_search.h"
#include "record/number_rules.h"

namespace ringstay {

namespace {

// Lists, searches and edits the verified-number directory from the command line.
// RunDirectoryCommand splits the arguments into words and options, Run checks them, ResolveTarget
// settles which file is meant, and List, Find, Remove or Add does the work. List and Find read
// without a lock; Remove and Add lock the file first and then read through the locked descriptor.
// The content travels as whole records plus a tail, the bytes of a partial record at the end.
// Helpers that return false have already printed their message, so the caller only passes on an
// exit status.
constexpr char kDirectoryHelp[] =
    "usage: ringstay-admin dir [--file FILE | --config CONFIG] list\n"
    "       ringstay-admin dir [--file FILE | --config CONFIG] find NUMBER\n"
    "       ringstay-admin dir [--file FILE | --config CONFIG] remove NUMBER\n"
    "       ringstay-admin dir [--file FILE | --config CONFIG] add NUMBER NAME [DATE]\n"
    "                          [--user-record N] [--force]\n"
    "\n"
    "Works on the verified-number directory: the file named by USERDIR in CONFIG\n"
    "(default rg.cfg), or FILE given with --file. Options may stand anywhere.\n"
    "\n"
    "  list    every record: number, phone, name, date, user record number; a partial\n"
    "          record at the end of the file is noted.\n"
    "  find    the records that make NUMBER a duplicate by ringstay's own rules: the\n"
    "          same number, or a seven-digit number and a longer one that ends in\n"
    "          those seven digits (1234567 and 5551234567).\n"
    "  remove  the records that hold exactly NUMBER. The file is rewritten in one\n"
    "          step; a partial record at its end stays as it was.\n"
    "  add     one record after the last whole one (a partial record at the end is\n"
    "          overwritten). DATE is mm-dd-yy, default today; --user-record sets the\n"
    "          caller's user record number (default 0). A NUMBER that ringstay would\n"
    "          refuse as a duplicate is refused unless --force is given.\n"
    "\n"
    "NUMBER may be written with \"-\", \"(\" and \")\"; they are dropped, as ringstay drops\n"
    "them. A directory that does not exist yet holds no records. remove and add lock\n"
    "the file as ringstay does and wait a few seconds for another program holding it.\n"
    "They may run while sessions run: a session that adds its record after remove\n"
    "replaced the file finds the new file under its lock and writes there.\n"
    "\n"
    "Exit status: 0 done (find: a record matches), 1 a partial record was listed, no\n"
    "record matched, or the change was refused, 2 the file cannot be read or written,\n"
    "or a usage error.\n";

// Both forms are kept because they serve different ends: messages and existence tests use the name
// as written, while opening and rewriting use the resolved path.
struct Target {
  std::string name;      // as the operator or the configuration wrote it
  std::string hostPath;  // resolved as the program resolves it
};

// What `add` writes beside the number.
struct NewRecord {
  std::string name;
  std::string date;
  uint16_t userRecord = 0;
};

// Serves one run of the command: Run fills the target and the methods after it rely on that. The
// context and the parsed arguments are held by reference, so both must outlive the object.
class DirectoryCommand {
 public:
  DirectoryCommand(const AdminContext& context, const ParsedArguments& parsed)
      : context_(context), parsed_(parsed), out_(context.out), err_(context.err) {}

  int Run();

 private:
  int List();
  int Find(const std::string& number);
  int Remove(const std::string& number);
  int Add(const std::string& number, const NewRecord& record);
  bool ParseAdd(NewRecord& record);

  bool ResolveTarget();
  bool ReadContent(DirectoryContent& content);
  bool ReadLocked(const RandomFile& file, DirectoryContent& content);
  bool Lock(RandomFile& file);
  bool NumberArgument(const std::string& written, std::string& number);
  std::vector<size_t> Duplicates(const DirectoryContent& content, const std::string& number);
  void ShowHeader();
  void ShowRecord(size_t index, const DirectoryEntry& entry);
  void NoteTail(const DirectoryContent& content);
  int Usage(const std::string& problem);
  int Failure(const std::string& problem);

  const AdminContext& context_;
  const ParsedArguments& parsed_;
  std::ostream& out_;
  std::ostream& err_;
  Target target_;
  bool missing_ = false;  // the directory file does not exist yet: it holds no records
};

// Pads to `width` columns, counting UTF-8 characters rather than bytes.
std::string Padded(const std::string& text, size_t width) {
  size_t columns = 0;
  for (char ch : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a letter stored in
    // two bytes takes one column. The cast keeps the test independent of whether char is signed.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++columns;
  }
  // Text that is already wide enough is returned whole: the columns after it shift, but nothing is
  // cut off.
  return columns >= width ? text : text + std::string(width - columns, ' ');
}

// Only trailing blanks go. "5551234  " has its last other character at index 6 and is cut to 7; a
// text of blanks alone, or an empty one, becomes empty.
std::string TrimmedRight(std::string text) {
  const size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

int DirectoryCommand::Usage(const std::string& problem) { return UsageError(err_, "dir", problem); }

// Returns the exit status so that a command can print and leave in one statement. Helpers with a
// bool result ignore it and return false.
int DirectoryCommand::Failure(const std::string& problem) {
  err_ << "ringstay-admin dir: " << Printable(problem) << "\n";
  return kExitFailure;
}

bool DirectoryCommand::ResolveTarget() {
  DosFiles files(context_.folder);
  if (parsed_.HasValue("file")) {
    target_.name = parsed_.Value("file");
    target_.hostPath = files.HostPath(target_.name);
    return true;
  }
  const std::string config = parsed_.HasValue("config") ? parsed_.Value("config") : "rg.cfg";
  // Tested before reading so that the message can point to --file as the way out, which a plain
  // open error would not do.
  if (!files.Exists(config)) {
    Failure(config + " cannot be read, so it cannot name the directory: give --file FILE");
    return false;
  }
  Settings settings;
  // A flag line whose caller record cannot be read does not stop this: ReadSettingsFile goes on to
  // the next line, so USERDIR is found even where no caller record exists.
  const FileStatus read = ReadSettingsFile(config, context_.folder, settings);
  if (!read.ok()) {
    Failure(read.error);
    return false;
  }
  if (!settings.userDirOn) {
    Failure(config + " has no USERDIR line: give --file FILE");
    return false;
  }
  target_.name = settings.USERDIR;
  target_.hostPath = files.HostPath(target_.name);
  return true;
}

bool DirectoryCommand::ReadContent(DirectoryContent& content) {
  // ringstay creates the file at its first directory check; until then it is empty.
  if (!DosFiles(context_.folder).Exists(target_.name)) {
    missing_ = true;
    content = {};
    return true;
  }
  std::string bytes;
  const FileStatus read = ReadWholeFile(DosFiles(context_.folder), target_.hostPath, bytes);
  if (!read.ok()) {
    Failure(read.error);
    return false;
  }
  content = SplitDirectory(bytes);
  return true;
}

// Remove and Add base their change on this content, so it has to be read after the lock is taken.
// A file that is still empty has size 0 and gives no records and no tail.
bool DirectoryCommand::ReadLocked(const RandomFile& file, DirectoryContent& content) {
  uint64_t size = 0;
  std::string bytes;
  FileStatus status = file.Size(size);
  if (status.ok()) status = file.ReadAt(0, static_cast<size_t>(size), bytes);
  if (!status.ok()) {
    Failure(status.error);
    return false;
  }
  content = SplitDirectory(bytes);
  return true;
}

// fcntl locks belong to the process: closing any other descriptor of the file would
// drop the lock, so while it is held the file is read and written through `file` only.
bool DirectoryCommand::Lock(RandomFile& file) {
  const FileStatus locked =
      OpenLockedExclusive(DosFiles(context_.folder), target_.hostPath, context_.lockSeconds, file);
  if (locked.ok()) return true;
  err_ << "ringstay-admin dir: " << Printable(locked.error)
       << " (another program holds the directory; nothing was changed)\n";
  return false;
}

bool DirectoryCommand::NumberArgument(const std::string& written, std::string& number) {
  number = CleanPhoneNumber(written);
  // The cleaning comes first, so (555)123-4567 passes as 5551234567. What is left must hold at
  // least one digit and nothing else; an argument of only brackets and dashes ends up empty and is
  // refused.
  if (number.empty() || HasNonDigit(number)) {
    Usage("NUMBER " + Quoted(written) + " is not made of digits");
    return false;
  }
  return true;
}

// Gives positions in file order, not copies, so that the callers can show each record with its own
// number. The match is wider than equality: a record with 1234567 is found for 5551234567.
std::vector<size_t> DirectoryCommand::Duplicates(const DirectoryContent& content,
                                                 const std::string& number) {
  std::vector<size_t> found;
  for (size_t i = 0; i < content.records.size(); ++i) {
    if (IsDirectoryDuplicate(content.records[i].phone(), number)) found.push_back(i);
  }
  return found;
}

// The widths must match those in ShowRecord or the headings drift from their columns. Each leaves
// two blanks after the longest usual text: 12 digits and 14, 35 characters of name and 37, 8
// characters of date and 10.
void DirectoryCommand::ShowHeader() {
  out_ << std::setw(5) << "#"
       << "  " << Padded("phone", 14) << Padded("name", 37) << Padded("date", 10) << "user\n";
}

void DirectoryCommand::ShowRecord(size_t index, const DirectoryEntry& entry) {
  // Positions count from 0 inside the program and from 1 on the screen. The stored phone field is
  // trimmed first, so its padding does not add to the column.
  out_ << std::setw(5) << index + 1 << "  " << Padded(Printable(TrimmedRight(entry.phone())), 14)
       << Padded(Printable(EntryName(entry)), 37) << Padded(Printable(EntryDate(entry)), 10)
       << EntryUserRecord(entry) << "\n";
}

void DirectoryCommand::NoteTail(const DirectoryContent& content) {
  if (content.tail.empty()) return;
  out_ << target_.name << ": a partial record of " << content.tail.size()
       << " bytes follows record " << content.records.size() << "\n";
}

int DirectoryCommand::List() {
  DirectoryContent content;
  if (!ReadContent(content)) return kExitFailure;
  const size_t count = content.records.size();
  out_ << target_.name << ": " << count << (count == 1 ? " record" : " records")
       << (missing_ ? " (there is no such file yet)" : "") << "\n";
  if (count > 0) ShowHeader();
  for (size_t i = 0; i < count; ++i) ShowRecord(i, content.records[i]);
  NoteTail(content);
  // The records are shown in full either way; a partial record at the end only changes the exit
  // status.
  return content.tail.empty() ? kExitOk : kExitWarning;
}

int DirectoryCommand::Find(const std::string& number) {
  DirectoryContent content;
  if (!ReadContent(content)) return kExitFailure;
  const std::vector<size_t> found = Duplicates(content, number);
  if (found.empty()) {
    out_ << target_.name << ": no record makes " << number << " a duplicate"
         << (missing_ ? " (there is no such file yet)" : "") << "\n";
    return kExitWarning;
  }
  out_ << target_.name << ": " << number << " is a duplicate of " << found.size()
       << (found.size() == 1 ? " record" : " records") << "\n";
  ShowHeader();
  for (size_t i : found) ShowRecord(i, content.records[i]);
  return kExitOk;
}

int DirectoryCommand::Remove(const std::string& number) {
  // Locking would create a missing file; there is nothing in it to remove anyway.
  if (!DosFiles(context_.folder).Exists(target_.name)) {
    out_ << target_.name << ": no record holds " << number
         << "; nothing was removed (there is no such file yet)\n";
    return kExitWarning;
  }
  // The lock is held on the original until its replacement is in place.
  RandomFile file;
  if (!Lock(file)) return kExitWarning;
  DirectoryContent content;
  if (!ReadLocked(file, content)) return kExitFailure;
  DirectoryContent kept;
  kept.tail = content.tail;
  std::vector<size_t> removed;
  for (size_t i = 0; i < content.records.size(); ++i) {
    if (EntryNumber(content.records[i]) == number) {
      removed.push_back(i);
    } else {
      kept.records.push_back(content.records[i]);
    }
  }
  if (removed.empty()) {
    out_ << target_.name << ": no record holds " << number << "; nothing was removed\n";
    const std::vector<size_t> similar = Duplicates(content, number);
    if (!similar.empty()) {
      out_ << "By ringstay's duplicate rules " << number << " matches these records; remove "
           << "them by the numbers they hold:\n";
      ShowHeader();
      for (size_t i : similar) ShowRecord(i, content.records[i]);
    }
    return kExitWarning;
  }
  const FileStatus written =
      WriteFileAtomically(DosFiles(context_.folder), target_.hostPath, JoinDirectory(kept), true);
  if (!written.ok()) return Failure(written.error + " (the directory is unchanged)");
  out_ << target_.name << ": removed " << removed.size()
       << (removed.size() == 1 ? " record" : " records") << "\n";
  ShowHeader();
  for (size_t i : removed) ShowRecord(i, content.records[i]);
  const size_t remain = kept.records.size();
  out_ << target_.name << ": " << remain << (remain == 1 ? " record remains" : " records remain")
       << "\n";
  return kExitOk;
}

bool DirectoryCommand::ParseAdd(NewRecord& record) {
  // Run has made sure that add comes with three or four words, so the name at index 2 exists and
  // only the date at index 3 may be absent.
  record.name = parsed_.words[2];
  if (record.name.size() > 35) {
    Usage("NAME is longer than 35 characters");
    return false;
  }
  record.date = parsed_.words.size() > 3 ? parsed_.words[3] : DirectoryDate(context_.today);
  if (!ValidDirectoryDate(record.date)) {
    Usage("DATE " + Quoted(record.date) + " is not mm-dd-yy");
    return false;
  }
  long userRecord = 0;
  if (parsed_.HasValue("user-record") &&
      !ParseWholeNumber(parsed_.Value("user-record"), 0, 65535, userRecord)) {
    Usage("--user-record must be a number from 0 to 65535");
    return false;
  }
  // The range check above keeps the value within 16 bits, so the cast loses nothing; without the
  // option it stays 0.
  record.userRecord = static_cast<uint16_t>(userRecord);
  return true;
}

int DirectoryCommand::Add(const std::string& number, const NewRecord& record) {
  RandomFile file;
  if (!Lock(file)) return kExitWarning;
  DirectoryContent content;
  if (!ReadLocked(file, content)) return kExitFailure;

  const std::vector<size_t> duplicates = Duplicates(content, number);
  if (!duplicates.empty() && !parsed_.Has("force")) {
    out_ << target_.name << ": refused: ringstay would take " << number
         << " as a duplicate of these records (--force adds it anyway):\n";
    ShowHeader();
    for (size_t i : duplicates) ShowRecord(i, content.records[i]);
    return kExitWarning;
  }
  const DirectoryEntry entry =
      MakeDirectoryEntry(number, DirectoryNameField(record.name), record.date, record.userRecord);
  const size_t index = content.records.size();
  FileStatus status;
  if (content.tail.empty()) {
    // A write that fails part-way is cut back off the end, so no partial record stays.
    status = file.WriteAt(index * kDirectoryEntrySize, entry.Bytes());
  } else {
    // Overwriting the partial record in place could leave a new partial one if the
    // write failed; a rewrite in one step cannot.
    DirectoryContent changed{content.records, {}};
    changed.records.push_back(entry);
    status = WriteFileAtomically(DosFiles(context_.folder), target_.hostPath,
                                 JoinDirectory(changed), true);
  }
  if (!status.ok()) return Failure(status.error + " (the directory is unchanged)");
  out_ << target_.name << ": added record " << index + 1 << "\n";
  ShowHeader();
  ShowRecord(index, entry);
  if (number.size() > 12) out_ << "The number is stored as its first 12 digits.\n";
  if (!content.tail.empty()) {
    out_ << "It took the place of a partial record of " << content.tail.size()
         << " bytes at the end of the file.\n";
  }
  return kExitOk;
}

int DirectoryCommand::Run() {
  // Help comes before the error check, so a request for it is answered even if another argument is
  // wrong.
  if (parsed_.Has("help")) {
    out_ << kDirectoryHelp;
    return kExitOk;
  }
  if (!parsed_.error.empty()) return Usage(parsed_.error);
  if (parsed_.HasValue("file") && parsed_.HasValue("config")) {
    return Usage("give --file or --config, not both");
  }
  const std::vector<std::string>& words = parsed_.words;
  if (words.empty()) return Usage("which command: list, find, remove or add?");
  const std::string& command = words[0];
  // The counts include the command word itself: add takes 3 or 4 words, that is add, NUMBER, NAME
  // and perhaps DATE.
  struct Shape {
    const char* command;
    size_t fewest;
    size_t most;
  };
  static constexpr Shape kShapes[] = {
      {"list", 1, 1}, {"find", 2, 2}, {"remove", 2, 2}, {"add", 3, 4}};
  const Shape* shape = nullptr;
  for (const Shape& candidate : kShapes) {
    if (command == candidate.command) shape = &candidate;
  }
  if (shape == nullptr) return Usage("unknown command " + Quoted(command));
  if (words.size() < shape->fewest || words.size() > shape->most) {
    return Usage("wrong number of arguments for " + command);
  }
  // Refused instead of ignored, so that nobody believes --force had an effect on remove.
  if ((parsed_.Has("force") || parsed_.HasValue("user-record")) && command != "add") {
    return Usage("--force and --user-record belong to add");
  }
  // Every argument is checked before any file is looked at.
  std::string number;
  // The test for list has to come first: list has no second word, and words[1] would read past the
  // end. For the other commands the shape check guarantees it.
  if (command != "list" && !NumberArgument(words[1], number)) return kExitFailure;
  NewRecord record;
  if (command == "add" && !ParseAdd(record)) return kExitFailure;
  if (!ResolveTarget()) return kExitFailure;
  if (command == "list") return List();
  if (command == "find") return Find(number);
  if (command == "remove") return Remove(number);
  return Add(number, record);
}

}  // namespace

int RunDirectoryCommand(const std::vector<std::string>& arguments, const AdminContext& context) {
  // The first list holds the options that take a value, the second those that stand alone. The
  // result needs a name of its own because the command object keeps a reference to it while it
  // runs.
  const ParsedArguments parsed =
      ParseArguments(arguments, {"file", "config", "user-record"}, {"force"});
  return DirectoryCommand(context, parsed).Run();
}

}  // namespace ringstay
