// The caller record commands, over the program's own layouts: a record is shown as
// ringstay reads it, and made where each layout keeps its fields.
#include "admin/exitinfo_command.h"

#include <iomanip>
#include <optional>
#include <sstream>

#include "admin/admin_files.h"
#include "admin/display_text.h"
#include "admin/options.h"
#include "admin/usage_error.h"
#include "platform/files/dos_files.h"
#include "platform/files/whole_file.h"
#include "record/caller_record.h"
#include "record/door32_sys.h"
#include "record/door_sys.h"
#include "record/drop_file.h"
#include "record/exitinfo_layouts.h"
#include "record/password.h"
#include "record/record_refusal.h"

namespace ringstay {

namespace {

constexpr char kExitInfoHelp[] =
    "usage: ringstay-admin exitinfo show FILE [--show-password]\n"
    "       ringstay-admin exitinfo make FILE --name NAME --password PW --baud N\n"
    "                 [--layout ra1|ra2|qbbs|doorsys|door32] [--plain-password]\n"
    "                 [--location L] [--data-phone P] [--home-phone P] [--security N]\n"
    "                 [--time-limit N] [--user-record N] [--flags A,B,C,D] [--force]\n"
    "\n"
    "  show  names the layout of the caller record as ringstay tells it (DOOR32.SYS\n"
    "        by its name, DOOR.SYS by its name or its first line, an EXITINFO.BBS\n"
    "        layout by the file's size) and prints the fields ringstay uses, each\n"
    "        from where that layout keeps it. The password is shown as asterisks\n"
    "        unless --show-password is given; for a RemoteAccess 2.x record its CRC\n"
    "        is shown, and whether the plain text the record may also hold matches\n"
    "        it. Flags are bits 7..0. A DOOR32.SYS shows its comm type and handle.\n"
    "  make  writes a caller record for testing. --layout ra1 (the default) writes\n"
    "        a RemoteAccess 1.x record of 1493 bytes, ra2 a RemoteAccess 2.x record\n"
    "        of 2363 bytes with the CRC of the password (and its plain text too with\n"
    "        --plain-password), qbbs a QuickBBS-style record of 903 bytes, which has\n"
    "        no password (give none), doorsys a DOOR.SYS of 52 lines, door32 a\n"
    "        DOOR32.SYS of 11 lines, which has no password (give none) and no phone,\n"
    "        for a caller on standard input and output (comm type 0). The fields\n"
    "        given go where the layout keeps them, every other byte is 0. --baud 0\n"
    "        makes a local caller (never in a DOOR32.SYS). --flags takes the four\n"
    "        flag sets A to D, each as eight binary digits (bit 7 first) or a\n"
    "        number 0-255, for example --flags 10000001,0,255,00000100. Numbers are\n"
    "        0 to 65535. An existing FILE is not replaced unless --force is given;\n"
    "        the file is written in one step.\n"
    "\n"
    "Exit status: 0 done, 1 ringstay would refuse the record shown (too short for any\n"
    "layout, or no password; a DOOR32.SYS needs none) or FILE exists, 2 the file\n"
    "cannot be read or written, or a usage error.\n";

// Highest bit first, so 0x81 gives 10000001, the same form ParseFlagBytes accepts.
std::string Bits(uint8_t byte) {
  std::string bits;
  for (int bit = 7; bit >= 0; --bit) bits += (byte >> bit) & 1 ? '1' : '0';
  return bits;
}

// Pads to eight digits, so that a CRC with leading zeros keeps its full width: 0x1A2B is shown as
// 0x00001A2B.
std::string Hex(uint32_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << value;
  return text.str();
}

int Usage(const AdminContext& context, const std::string& problem) {
  return UsageError(context.err, "exitinfo", problem);
}

// The plain text a RemoteAccess 2.50 record may hold, trusted only when it is a
// password's length and its CRC is the one that decides.
std::string PlainPasswordNote(const std::string& bytes, uint32_t crc, std::string& plain) {
  const auto length = static_cast<uint8_t>(bytes[kRemoteAccess2PlainPassword.offset]);
  // A length of 0 or one beyond the field cannot belong to a stored password, so the bytes after
  // it are not looked at.
  if (length == 0 || length > kRemoteAccess2PlainPassword.width) return "no plain text";
  plain = ReadCountedText(bytes, kRemoteAccess2PlainPassword);
  if (PasswordCrc(plain) != crc) {
    // Show takes an empty text as the sign to print the note alone, so a text that fails the CRC
    // must not stay in it.
    plain.clear();
    return "a plain text that does not match the CRC (not used)";
  }
  return "plain text matches the CRC";
}

int Show(const AdminContext& context, const ParsedArguments& parsed) {
  const std::string& name = parsed.words[1];
  std::string bytes;
  const DosFiles files(context.folder);
  const FileStatus read = ReadFilePrefix(files, files.HostPath(name), kDropFileReadLimit, bytes);
  if (!read.ok()) {
    context.err << "ringstay-admin exitinfo: " << Printable(read.error) << "\n";
    return kExitFailure;
  }
  std::ostream& out = context.out;
  const std::optional<RecordLayout> layout = DropFileLayout(name, bytes);
  if (!layout) {
    out << TooShortReason(name, bytes.size()) << ": ringstay ends the run with exit code 1\n";
    return kExitWarning;
  }
  const CallerRecord record = DecodeDropFile(*layout, bytes);
  const bool reveal = parsed.Has("show-password");
  const auto field = [&out](const char* label, const std::string& value) {
    out << "  " << std::left << std::setw(18) << label << std::right << value << "\n";
  };
  const auto secret = [reveal](const std::string& text) {
    return Quoted(reveal ? text : std::string(text.size(), '*'));
  };

  out << name << ": " << DescribeRecord(record) << "\n";
  if (record.layout == RecordLayout::kDoor32Sys) {
    const Door32Connection connection = Door32ConnectionOf(bytes);
    const char* kinds[] = {" (standard input and output)", " (a serial port: DEVICE DOOR32 "
                                                          "refuses it)",
                           " (telnet: a socket)"};
    field("commType", Quoted(connection.commTypeLine) +
                          (connection.commType ? kinds[static_cast<int>(*connection.commType)]
                                               : " (no comm type DEVICE DOOR32 knows)"));
    field("commHandle", connection.handle < 0 ? std::string("(none)")
                                              : std::to_string(connection.handle));
  }
  const int32_t baud = record.rateShown();
  field("baud", std::to_string(baud) + (baud == 0 ? " (local mode)" : "") +
                    (baud < 0 ? " (a remote caller; the file gives no rate)" : ""));
  field("callerName", Quoted(record.callerName()));
  field("location", Quoted(record.location()));
  switch (record.layout) {
    case RecordLayout::kQuickBbs:
    case RecordLayout::kDoor32Sys:
      field("password", "(none: this layout has no password field)");
      break;
    case RecordLayout::kRemoteAccess2: {
      field("passwordCrc", Hex(record.fields.passwordCrc));
      std::string plain;
      const std::string note = PlainPasswordNote(bytes, record.fields.passwordCrc, plain);
      field("password", (plain.empty() ? std::string() : secret(plain) + " ") + "(" + note + ")");
      break;
    }
    default:
      field("password", secret(record.password()));
      break;
  }
  field("dataPhone", Quoted(record.dataPhone()));
  field("homePhone", Quoted(record.homePhone()));
  for (int set = 0; set < 4; ++set) {
    const std::string label = std::string("flags") + static_cast<char>('A' + set);
    field(label.c_str(), Bits(record.flags(set)));
  }
  // Binary records hold words; the plain numbers of a DOOR.SYS are shown as written.
  const auto word = [&record](int value) {
    const bool text =
        record.layout == RecordLayout::kDoorSys || record.layout == RecordLayout::kDoor32Sys;
    return std::to_string(text ? value : static_cast<uint16_t>(value));
  };
  field("securityLevel", word(record.securityLevel()));
  field("timeLimit", word(record.timeLimit()));
  field("userRecordNumber", std::to_string(record.userRecordNumber()));
  if (record.layout == RecordLayout::kDoor32Sys) {
    // Its caller types the number and proves it by a code; the upgrade goes through the
    // command, since no host reads the file back.
    out << name << ": no password and no phone number: ringstay validates this caller "
        << "only with VERIFYBY TEXT, and carries the upgrade through VALIDCOMMAND (without "
        << "it, exit code 1)\n";
    return kExitOk;
  }
  if (const std::optional<RecordRefusal> refusal = RefusalOf(record)) {
    out << name << ": warning: " << refusal->reason
        << ": ringstay refuses to validate, with exit code 1\n";
    if (!refusal->hint.empty()) out << name << ": " << refusal->hint << "\n";
    return kExitWarning;
  }
  return kExitOk;
}

// Sets a text field from an option; false (after a usage message) when the text does
// not fit the layout's field, or would split a DOOR.SYS line.
bool TextOption(const AdminContext& context, const ParsedArguments& parsed, const char* option,
                size_t width, std::string& value) {
  if (!parsed.HasValue(option)) return true;
  const std::string& text = parsed.Value(option);
  if (text.size() > width) {
    Usage(context,
          std::string("--") + option + " is longer than " + std::to_string(width) + " characters");
    return false;
  }
  if (text.find_first_of("\r\n") != std::string::npos) {
    Usage(context, std::string("--") + option + " holds a line end");
    return false;
  }
  value = text;
  return true;
}

// Follows TextOption's contract: true when the option is absent, with the caller's 0 kept, and
// false once the message has been printed.
bool WordOption(const AdminContext& context, const ParsedArguments& parsed, const char* option,
                long& value) {
  if (!parsed.HasValue(option)) return true;
  if (!ParseWholeNumber(parsed.Value(option), 0, 65535, value)) {
    Usage(context, std::string("--") + option + " must be a number from 0 to 65535");
    return false;
  }
  return true;
}

std::optional<RecordLayout> LayoutNamed(const std::string& text) {
  if (text == "ra1") return RecordLayout::kRemoteAccess1;
  if (text == "ra2") return RecordLayout::kRemoteAccess2;
  if (text == "qbbs") return RecordLayout::kQuickBbs;
  if (text == "doorsys") return RecordLayout::kDoorSys;
  if (text == "door32") return RecordLayout::kDoor32Sys;
  return std::nullopt;
}

int Make(const AdminContext& context, const ParsedArguments& parsed) {
  const std::optional<RecordLayout> layout =
      LayoutNamed(parsed.HasValue("layout") ? parsed.Value("layout") : "ra1");
  if (!layout) return Usage(context, "--layout must be ra1, ra2, qbbs, doorsys or door32");
  const bool door32 = *layout == RecordLayout::kDoor32Sys;
  const bool doorSys = *layout == RecordLayout::kDoorSys || door32;
  const bool quickBbs = *layout == RecordLayout::kQuickBbs;
  for (const char* required : {"name", "baud"}) {
    if (!parsed.HasValue(required))
      return Usage(context, std::string("--") + required + " is required");
  }
  if (door32) {
    for (const char* absent : {"password", "data-phone", "home-phone", "location", "flags"}) {
      if (parsed.HasValue(absent)) {
        return Usage(context, std::string("a DOOR32.SYS has no field for --") + absent);
      }
    }
  }
  if (quickBbs && parsed.HasValue("password")) {
    return Usage(context, "a QuickBBS-style record has no password field: give no --password");
  }
  if (!quickBbs && !door32 && !parsed.HasValue("password")) {
    return Usage(context, "--password is required");
  }
  if (parsed.Has("plain-password") && *layout != RecordLayout::kRemoteAccess2) {
    return Usage(context, "--plain-password belongs to --layout ra2");
  }
  uint8_t flags[4] = {};
  if (parsed.HasValue("flags") && !ParseFlagBytes(parsed.Value("flags"), flags)) {
    return Usage(context, "--flags must be four flag sets A,B,C,D");
  }

  // DOOR.SYS lines have no width; the binary fields have their layout's.
  const ExitInfoLayout& shape = ExitInfoLayoutOf(doorSys ? RecordLayout::kRemoteAccess1 : *layout);
  const size_t unlimited = 255;
  const auto width = [&](CountedText text) { return doorSys ? unlimited : text.width; };
  const size_t passwordWidth = *layout == RecordLayout::kRemoteAccess2
                                   ? kRemoteAccess2PlainPassword.width
                                   : width(shape.password);
  CallerFields fields;
  long baud = 0;
  long security = 0;
  long timeLimit = 0;
  long userRecord = 0;
  if (!TextOption(context, parsed, "name", width(shape.callerName), fields.callerName) ||
      !TextOption(context, parsed, "password", passwordWidth, fields.password) ||
      !TextOption(context, parsed, "location", width(shape.location), fields.location) ||
      !TextOption(context, parsed, "data-phone", width(shape.dataPhone), fields.dataPhone) ||
      !TextOption(context, parsed, "home-phone", width(shape.homePhone), fields.homePhone) ||
      !WordOption(context, parsed, "baud", baud) ||
      !WordOption(context, parsed, "security", security) ||
      !WordOption(context, parsed, "time-limit", timeLimit) ||
      !WordOption(context, parsed, "user-record", userRecord)) {
    return kExitFailure;
  }
  // Words as the binary record holds them: 38400 is the word 0x9600.
  fields.baud = doorSys ? static_cast<int32_t>(baud) : static_cast<int16_t>(baud);
  fields.securityLevel = static_cast<int16_t>(security);
  fields.timeLimit = static_cast<int16_t>(timeLimit);
  fields.userRecordNumber = static_cast<int32_t>(userRecord);
  fields.passwordCrc = PasswordCrc(fields.password);
  for (size_t set = 0; set < 4; ++set) fields.flags[set] = flags[set];

  std::string bytes;
  if (door32) {
    // The caller on the door's own terminal: a socket's descriptor is the host's to give.
    bytes = EncodeDoor32Sys(fields, 0, 0);
  } else if (doorSys) {
    bytes = EncodeDoorSys(fields);
  } else {
    bytes.assign(shape.writtenSize, '\0');
    EncodeExitInfo(shape, fields, bytes);
    if (parsed.Has("plain-password")) {
      WriteCountedText(bytes, kRemoteAccess2PlainPassword, fields.password);
    }
  }

  const std::string& name = parsed.words[1];
  const DosFiles files(context.folder);
  const std::string hostPath = files.HostPath(name);
  const bool force = parsed.Has("force");
  const FileStatus written = WriteFileAtomically(files, hostPath, bytes, force);
  if (!written.ok()) {
    if (!force && files.Exists(name)) {
      context.err << "ringstay-admin exitinfo: " << Printable(hostPath)
                  << " exists; nothing was written (--force replaces it)\n";
      return kExitWarning;
    }
    context.err << "ringstay-admin exitinfo: " << Printable(written.error) << "\n";
    return kExitFailure;
  }
  const size_t lines = door32 ? kDoor32SysLine.count : kDoorSysLine.count;
  context.out << name << ": " << (doorSys ? RecordFileKind(*layout) : shape.name) << " written ("
              << (doorSys ? std::to_string(lines) + " lines, " : "") << bytes.size()
              << " bytes)\n";
  return kExitOk;
}

}  // namespace

// Fills the sets from left to right, so after a false result the first ones may already have
// changed; Make discards them in that case.
bool ParseFlagBytes(const std::string& text, uint8_t (&flags)[4]) {
  size_t start = 0;
  for (int set = 0; set < 4; ++set) {
    const size_t comma = text.find(',', start);
    // The first three items must end at a comma and the fourth must not: "1,2,3" fails at its
    // third item, "1,2,3,4,5" at its fourth.
    if ((set < 3) == (comma == std::string::npos)) return false;
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // After the last item comma is npos and this wraps to 0, which has no effect because the loop
    // ends there.
    start = comma + 1;
    long value = 0;
    // Eight binary digits are tried before decimal, so 00000100 is 4 and not 100, while a shorter
    // 100 is read as decimal.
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
  // Both commands share one option list, so the parser accepts options that belong to the other
  // command; the checks below turn those away.
  const ParsedArguments parsed =
      ParseArguments(arguments,
                     {"name", "password", "baud", "location", "data-phone", "home-phone",
                      "security", "time-limit", "user-record", "flags", "layout"},
                     {"force", "show-password", "plain-password"});
  // Help is answered before any error is looked at, so it is shown even when other arguments are
  // wrong.
  if (parsed.Has("help")) {
    context.out << kExitInfoHelp;
    return kExitOk;
  }
  if (!parsed.error.empty()) return Usage(context, parsed.error);
  if (parsed.words.size() != 2 || (parsed.words[0] != "show" && parsed.words[0] != "make")) {
    return Usage(context, "expected show FILE or make FILE");
  }
  const bool show = parsed.words[0] == "show";
  if (show && (parsed.values.size() > 0 || parsed.Has("force") || parsed.Has("plain-password"))) {
    return Usage(context, "show takes only --show-password");
  }
  if (!show && parsed.Has("show-password"))
    return Usage(context, "--show-password belongs to show");
  return show ? Show(context, parsed) : Make(context, parsed);
}

}  // namespace ringstay
