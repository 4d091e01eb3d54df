// The caller record commands, over the program's own CallerRecord layout.
#include "admin/exitinfo_command.h"

#include <algorithm>
#include <iomanip>

#include "admin/admin_files.h"
#include "admin/display_text.h"
#include "admin/options.h"
#include "admin/usage_error.h"
#include "platform/dos_files.h"
#include "record/caller_record.h"

namespace ringstay {

namespace {

constexpr char kExitInfoHelp[] =
    "usage: ringstay-admin exitinfo show FILE [--show-password]\n"
    "       ringstay-admin exitinfo make FILE --name NAME --password PW --baud N\n"
    "                 [--location L] [--data-phone P] [--home-phone P] [--security N]\n"
    "                 [--time-limit N] [--user-record N] [--flags A,B,C,D] [--force]\n"
    "\n"
    "  show  prints the fields of the caller record that ringstay uses. The password\n"
    "        is shown as asterisks unless --show-password is given; flags are bits\n"
    "        7..0.\n"
    "  make  writes a 1493-byte caller record for testing: the fields given, every\n"
    "        other byte 0. --baud 0 makes a local caller. --flags takes the four flag\n"
    "        sets A to D, each as eight binary digits (bit 7 first) or a number from\n"
    "        0 to 255, for example --flags 10000001,0,255,00000100. Numbers are 0 to\n"
    "        65535.\n"
    "        An existing FILE is not replaced unless --force is given; the file is\n"
    "        written in one step.\n"
    "\n"
    "Exit status: 0 done, 1 a short record was shown or FILE exists, 2 the file\n"
    "cannot be read or written, or a usage error.\n";

std::string Bits(uint8_t byte) {
  std::string bits;
  for (int bit = 7; bit >= 0; --bit) bits += (byte >> bit) & 1 ? '1' : '0';
  return bits;
}

int Usage(const AdminContext& context, const std::string& problem) {
  return UsageError(context.err, "exitinfo", problem);
}

int Show(const AdminContext& context, const ParsedArguments& parsed) {
  const std::string& name = parsed.words[1];
  std::string bytes;
  const FileStatus read =
      ReadFilePrefix(DosFiles(context.folder).HostPath(name), kCallerRecordSize, bytes);
  if (!read.ok()) {
    context.err << "ringstay-admin exitinfo: " << Printable(read.error) << "\n";
    return kExitFailure;
  }
  CallerRecord record;
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());

  std::ostream& out = context.out;
  const auto field = [&out](const char* label, const std::string& value) {
    out << "  " << std::left << std::setw(18) << label << std::right << value << "\n";
  };
  out << name << ": caller record\n";
  const auto baud = static_cast<uint16_t>(record.baud());
  field("baud", std::to_string(baud) + (baud == 0 ? " (local mode)" : ""));
  field("callerName", Quoted(record.callerName()));
  field("location", Quoted(record.location()));
  field("password", parsed.Has("show-password")
                        ? Quoted(record.password())
                        : Quoted(std::string(record.password().size(), '*')));
  field("dataPhone", Quoted(record.dataPhone()));
  field("homePhone", Quoted(record.homePhone()));
  for (int set = 0; set < 4; ++set) {
    const std::string label = std::string("flags") + static_cast<char>('A' + set);
    field(label.c_str(), Bits(record.flags(set)));
  }
  field("securityLevel", std::to_string(static_cast<uint16_t>(record.securityLevel())));
  field("timeLimit", std::to_string(static_cast<uint16_t>(record.timeLimit())));
  field("userRecordNumber", std::to_string(static_cast<uint16_t>(record.userRecordNumber())));
  if (bytes.size() < kCallerRecordSize) {
    out << name << ": warning: the file holds " << bytes.size() << " of the record's "
        << kCallerRecordSize << " bytes; the missing bytes are shown as 0\n";
    return kExitWarning;
  }
  return kExitOk;
}

// Sets a counted-text field from an option; false (after a usage message) when the
// text does not fit.
bool TextOption(const AdminContext& context, const ParsedArguments& parsed, const char* option,
                CountedText field, CallerRecord& record) {
  if (!parsed.HasValue(option)) return true;
  const std::string& text = parsed.Value(option);
  if (text.size() > field.width) {
    Usage(context, std::string("--") + option + " is longer than " + std::to_string(field.width) +
                       " characters");
    return false;
  }
  record.SetText(field, text);
  return true;
}

bool WordOption(const AdminContext& context, const ParsedArguments& parsed, const char* option,
                size_t offset, CallerRecord& record) {
  if (!parsed.HasValue(option)) return true;
  long value = 0;
  if (!ParseWholeNumber(parsed.Value(option), 0, 65535, value)) {
    Usage(context, std::string("--") + option + " must be a number from 0 to 65535");
    return false;
  }
  record.SetWord(offset, static_cast<int16_t>(static_cast<uint16_t>(value)));
  return true;
}

int Make(const AdminContext& context, const ParsedArguments& parsed) {
  for (const char* required : {"name", "password", "baud"}) {
    if (!parsed.HasValue(required))
      return Usage(context, std::string("--") + required + " is required");
  }
  CallerRecord record;  // every byte 0
  uint8_t flags[4] = {};
  if (parsed.HasValue("flags") && !ParseFlagBytes(parsed.Value("flags"), flags)) {
    return Usage(context, "--flags must be four flag sets A,B,C,D");
  }
  if (!TextOption(context, parsed, "name", kCallerNameField, record) ||
      !TextOption(context, parsed, "password", kPasswordField, record) ||
      !TextOption(context, parsed, "location", kLocationField, record) ||
      !TextOption(context, parsed, "data-phone", kDataPhoneField, record) ||
      !TextOption(context, parsed, "home-phone", kHomePhoneField, record) ||
      !WordOption(context, parsed, "baud", 0, record) ||
      !WordOption(context, parsed, "security", 373, record) ||
      !WordOption(context, parsed, "time-limit", 435, record) ||
      !WordOption(context, parsed, "user-record", 445, record)) {
    return kExitFailure;
  }
  for (int set = 0; set < 4; ++set) record.setFlags(set, flags[set]);

  const std::string& name = parsed.words[1];
  const std::string hostPath = DosFiles(context.folder).HostPath(name);
  const bool force = parsed.Has("force");
  const std::string bytes(record.bytes.begin(), record.bytes.end());
  const FileStatus written = WriteFileAtomically(hostPath, bytes, force);
  if (!written.ok()) {
    if (!force && DosFiles(context.folder).Exists(name)) {
      context.err << "ringstay-admin exitinfo: " << Printable(hostPath)
                  << " exists; nothing was written (--force replaces it)\n";
      return kExitWarning;
    }
    context.err << "ringstay-admin exitinfo: " << Printable(written.error) << "\n";
    return kExitFailure;
  }
  context.out << name << ": caller record written (" << kCallerRecordSize << " bytes)\n";
  return kExitOk;
}

}  // namespace

bool ParseFlagBytes(const std::string& text, uint8_t (&flags)[4]) {
  size_t start = 0;
  for (int set = 0; set < 4; ++set) {
    const size_t comma = text.find(',', start);
    if ((set < 3) == (comma == std::string::npos)) return false;
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma + 1;
    long value = 0;
    if (item.size() == 8 && item.find_first_not_of("01") == std::string::npos) {
      value = std::stol(item, nullptr, 2);
    } else if (item.find_first_not_of("0123456789") != std::string::npos ||
               !ParseWholeNumber(item, 0, 255, value)) {
      return false;
    }
    flags[set] = static_cast<uint8_t>(value);
  }
  return true;
}

int RunExitInfoCommand(const std::vector<std::string>& arguments, const AdminContext& context) {
  const ParsedArguments parsed =
      ParseArguments(arguments,
                     {"name", "password", "baud", "location", "data-phone", "home-phone",
                      "security", "time-limit", "user-record", "flags"},
                     {"force", "show-password"});
  if (parsed.Has("help")) {
    context.out << kExitInfoHelp;
    return kExitOk;
  }
  if (!parsed.error.empty()) return Usage(context, parsed.error);
  if (parsed.words.size() != 2 || (parsed.words[0] != "show" && parsed.words[0] != "make")) {
    return Usage(context, "expected show FILE or make FILE");
  }
  const bool show = parsed.words[0] == "show";
  if (show && (parsed.values.size() > 0 || parsed.Has("force"))) {
    return Usage(context, "show takes only --show-password");
  }
  if (!show && parsed.Has("show-password"))
    return Usage(context, "--show-password belongs to show");
  return show ? Show(context, parsed) : Make(context, parsed);
}

}  // namespace ringstay
