// The configuration check: the program's own reader over the configuration, every line
// shown as stored, then the warnings.
#include "admin/config_check.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>

#include "admin/admin_files.h"
#include "admin/configuration_file.h"
#include "admin/display_text.h"
#include "admin/keyword_listing.h"
#include "admin/options.h"
#include "admin/port_server_trial.h"
#include "admin/record_check.h"
#include "admin/usage_error.h"
#include "admin/value_checks.h"
#include "admin/write_checks.h"
#include "config/text_log_name.h"
#include "platform/files/text_reader.h"
#include "platform/files/whole_file.h"
#include "record/door32_sys.h"
#include "record/drop_file.h"
#include "support/command_words.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr char kCheckHelp[] =
    "usage: ringstay-admin check [CONFIG]\n"
    "\n"
    "Reads CONFIG (default rg.cfg) with ringstay's own configuration reader and lists\n"
    "each line: its number, the keyword, the value as ringstay stores it and what the\n"
    "setting does. Then it warns about:\n"
    "  - unknown keywords (with the nearest known one) and lines ringstay ignores;\n"
    "  - numbers that are not numbers, or lie outside -32768..32767;\n"
    "  - words a keyword does not know (SLOWMODEM NO, DISPLAY BIOS), flag lines with\n"
    "    other characters than X 1 - 0 N, hours that are not hhmm (LDSTART 9999),\n"
    "    area codes that are not three digits, colours and frame styles out of range\n"
    "    (FOREGROUND 40, WINDOWFRAME 9), modem commands without their closing |;\n"
    "  - a flag line above LOGPATH;\n"
    "  - a missing SYSOPNAME, and USERTIMEOUT, MODEMTIMEOUT or MAXATTEMPTS of 0;\n"
    "  - extra QUICKPHONE or AREACODE lines;\n"
    "  - goodbye files that are named and the caller record that do not exist, a\n"
    "    caller record too short for any layout or without a password, a VALIDCOMMAND\n"
    "    program that is not found;\n"
    "  - with VERIFYBY TEXT: no TEXTCOMMAND or one not found, CODEMINUTES outside\n"
    "    1..1440, a TEXTCOUNTRY that is no country code, a TEXTLIMIT that allows\n"
    "    none, a TEXTMESSAGE without {code}, and the long-distance keywords, which\n"
    "    it leaves unused (LONGDISTANCE, LDSTART, LDSTOP, YOURCITYST, LDGOODBYE);\n"
    "  - each empty line of the BADNUMBER file, which refuses every number;\n"
    "  - a log, USERDIR, BADNUMBER, caller record or TEXTLOG that the user the check\n"
    "    runs as may not write (or, when missing, make in its folder);\n"
    "  - a DEVICE that is missing or cannot be opened, an rfc2217:// port where no\n"
    "    port server answers, and a file, a pseudo-terminal or any other line without\n"
    "    modem-control lines, where a remote caller's run ends at once (code 9);\n"
    "  - DEVICE STDIO or DOOR32 with VERIFYBY CALLBACK, DEVICE DOOR32 without a\n"
    "    DOOR32.SYS that names a line it serves, a DOOR32.SYS without VALIDCOMMAND.\n"
    "It also names the caller record's layout, the programs VALIDCOMMAND and\n"
    "TEXTCOMMAND run, and the file the text messages are counted in.\n"
    "\n"
    "File names are looked up from the current directory, as ringstay does: run the\n"
    "check in the door's folder, as the user the BBS runs ringstay as. The check\n"
    "writes nothing; to an rfc2217:// DEVICE it offers the COM-PORT option, reads the\n"
    "answer and closes the connection, sending nothing to the modem.\n"
    "\n"
    "Exit status: 0 no warnings, 1 warnings, 2 the file cannot be read or a usage\n"
    "error.\n";

constexpr char kRfc2217Prefix[] = "rfc2217://";
constexpr char kPortEndsRun[] = " (ringstay ends with exit code 6)";
// Long enough for a port server on a busy machine, or across a slow network.
constexpr double kPortServerTrialSeconds = 5;

// Notes use this type too; the list an entry is in decides how Report words it.
struct Warning {
  int line;  // 0 for the file as a whole
  std::string text;
  std::string file = {};  // another file than the configuration, shown with its line
};

class Checker {
 public:
  Checker(const std::string& path, const std::string& folder, std::ostream& out)
      : path_(path), folder_(folder), out_(out), configuration_(folder) {}

  FileStatus Open() { return configuration_.Open(path_); }

  // Numbers start at 1 and count comments and empty lines too, so they match what an editor shows.
  // The loop just stops when NextLine returns false; status() then tells the caller whether to go
  // on.
  FileStatus ReadLines() {
    std::string line;
    int number = 0;
    while (configuration_.NextLine(line)) CheckLine(++number, line);
    return configuration_.status();
  }

  void CheckWholeFile();
  int Report();

 private:
  void CheckLine(int number, const std::string& line);
  void CheckValue(int number, const Keyword& info, const std::string& value);
  void CheckListLength(int number, const std::string& keyword);
  void CheckFile(const std::string& keyword, const std::string& name, const std::string& why);
  void CheckTextVerification(const std::string& path);
  void CheckWritableFiles();
  void CheckDevice();
  void CheckHostLine(int line);
  void CheckBadNumberList();
  void CheckNetworkPort(int line, const std::string& device);
  void CheckDevicePath(int line, const std::string& device);
  void Warn(int line, const std::string& text) { warnings_.push_back({line, text}); }
  void WarnIfAny(int line, const std::string& text) {
    if (!text.empty()) Warn(line, text);
  }
  void Note(int line, const std::string& text) { notes_.push_back({line, text}); }
  void AddFindings(int line, const std::vector<CheckFinding>& findings) {
    for (const CheckFinding& finding : findings) {
      finding.warning ? Warn(line, finding.text) : Note(line, finding.text);
    }
  }
  void Show(int number, const std::string& keyword, const std::string& text) {
    out_ << std::setw(4) << number << "  " << std::left << std::setw(16) << keyword << std::right
         << " " << text << "\n";
  }
  int LineOf(const std::string& keyword) const {
    const auto found = lastLine_.find(keyword);
    return found == lastLine_.end() ? 0 : found->second;
  }

  std::string path_;
  std::string folder_;
  std::ostream& out_;
  ConfigurationFile configuration_;
  std::vector<Warning> warnings_;
  std::vector<Warning> notes_;           // what the operator should know, which is no fault
  std::map<std::string, int> lastLine_;  // the last line that gave each keyword
  struct EarlyFlagLine {
    size_t warning;
    std::string recordName;
  };
  // Flag lines that found no caller record; the hint depends on later lines.
  std::vector<EarlyFlagLine> earlyFlagLines_;
  struct {
    int number = 0;
    std::string keyword;
  } firstFlagLine_;  // the first line that reads the caller record
  int quickPhoneLines_ = 0;
  int areaCodeLines_ = 0;
};

void Checker::CheckLine(int number, const std::string& line) {
  if (line.empty() || line[0] == '%') return;
  const size_t blank = line.find(' ');
  std::string keyword = line.substr(0, blank);
  UpperCaseInPlace(keyword);
  const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);

  if (keyword.empty()) {
    configuration_.Apply(line);
    Show(number, "", "(ignored)");
    Warn(number, "the line begins with a blank, so its keyword is empty: ringstay ignores it");
    return;
  }
  const Keyword* info = FindKeyword(keyword);
  if (info == nullptr) {
    configuration_.Apply(line);
    Show(number, Printable(keyword), "(unknown keyword, ignored)");
    const std::string nearest = NearestKeyword(keyword);
    Warn(number, "unknown keyword " + Quoted(keyword) +
                     (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
                     ": ringstay ignores the line");
    return;
  }

  if (info->rule == ValueRule::kFlagSpecification && firstFlagLine_.number == 0) {
    firstFlagLine_ = {number, keyword};
  }
  const std::string recordName = configuration_.settings().EXITINFOPATH;
  const bool runGoesOn = configuration_.Apply(line);
  lastLine_[keyword] = number;
  Show(number, keyword,
       StoredSetting(*info, configuration_.settings(), value) + "  -- " + info->purpose);

  if (!runGoesOn) {
    if (info->rule == ValueRule::kFlagSpecification) {
      const bool exists = configuration_.files().Exists(recordName);
      Warn(number,
           keyword + " loads the caller record " + Quoted(recordName) +
               (exists ? ", which ringstay cannot read as one" : ", which cannot be opened") +
               ": ringstay would end the run here with exit code 1");
      earlyFlagLines_.push_back({warnings_.size() - 1, recordName});
    } else {
      Warn(number, "ringstay would end the run on this line with exit code 1");
    }
  }
  if (blank == std::string::npos) {
    // The keyword alone stores an empty value; this warning says all there is about it.
    Warn(number, keyword + " has no value (no blank after the keyword)");
  } else {
    CheckValue(number, *info, value);
  }
  CheckListLength(number, keyword);
}

void Checker::CheckValue(int number, const Keyword& info, const std::string& value) {
  const Settings& settings = configuration_.settings();
  const std::string& keyword = info.name;
  WarnIfAny(number, NumberWarning(info, value));
  WarnIfAny(number, KnownWordWarning(keyword, value));
  WarnIfAny(number, SwitchStaysOnWarning(keyword, value, settings));
  if (info.rule == ValueRule::kFlagSpecification) {
    for (const std::string& warning : FlagSpecificationWarnings(keyword, value)) {
      Warn(number, warning);
    }
  }
  WarnIfAny(number, ColourWarning(keyword, value));
  WarnIfAny(number, ModemStringWarning(keyword, value));
  if (keyword == "LDSTART" || keyword == "LDSTOP") WarnIfAny(number, HoursWarning(keyword, value));
  if (keyword == "AREACODE") WarnIfAny(number, AreaCodeWarning(value));
  for (const std::string& warning : TextSettingWarnings(keyword, value)) Warn(number, warning);
}

void Checker::CheckListLength(int number, const std::string& keyword) {
  // The keyword test comes first so that && raises the counter for QUICKPHONE lines alone. The
  // third such line makes it 3 > 2 and is the first to warn.
  if (keyword == "QUICKPHONE" && ++quickPhoneLines_ > 2) {
    Warn(number, "QUICKPHONE line " + std::to_string(quickPhoneLines_) +
                     ": only the first two count, ringstay ignores this one");
  }
  // The sixth line is the first to warn. If the settings still count 5 area codes, 5 < 6 adds that
  // the line is ignored; if they count 6, that phrase is left out.
  if (keyword == "AREACODE" && ++areaCodeLines_ > 5) {
    Warn(number, "AREACODE line " + std::to_string(areaCodeLines_) +
                     ": the list has room for five" +
                     (configuration_.settings().areaCodeCount < areaCodeLines_
                          ? ", ringstay ignores this one"
                          : std::string()));
  }
}

void Checker::CheckFile(const std::string& keyword, const std::string& name,
                        const std::string& why) {
  const int line = LineOf(keyword);
  // EXITINFOPATH is exempt because its name is looked up even when no line gives it; a missing
  // file is then reported against the whole configuration.
  if (line == 0 && keyword != "EXITINFOPATH") {
    Warn(0, keyword + " is not given: " + why);
  } else if (!configuration_.files().Exists(name)) {
    Warn(line, keyword + " " + Quoted(name) + " does not exist: " + why);
  }
}

void Checker::CheckDevice() {
  const Settings& settings = configuration_.settings();
  const int line = LineOf("DEVICE");
  std::string device = settings.DEVICE;
  if (settings.onHostLine()) {
    CheckHostLine(line);
    return;
  }
  if (device.empty()) {
    // The driver falls back on the serial port of that number.
    device = "/dev/ttyS" + std::to_string(static_cast<uint16_t>(settings.PORT));
    Warn(line, std::string(line == 0 ? "DEVICE is not given" : "DEVICE is empty") +
                   ": ringstay uses " + device + " for PORT " + std::to_string(settings.PORT));
  }
  if (device.rfind(kRfc2217Prefix, 0) == 0) {
    CheckNetworkPort(line, device);
  } else {
    CheckDevicePath(line, device);
  }
}

// The host's own connection: nothing to open, but a call-back cannot be made on it, and
// DEVICE DOOR32 takes its line from a DOOR32.SYS that must name one it serves.
void Checker::CheckHostLine(int line) {
  const Settings& settings = configuration_.settings();
  const std::string named = "DEVICE " + UpperCased(settings.DEVICE);
  if (settings.VERIFYBY == VerifyBy::kCallBack) {
    Warn(line, named + " is the BBS's own connection, which cannot be hung up for a "
                       "call-back, and VERIFYBY is CALLBACK: ringstay ends the run with exit "
                       "code 1; set VERIFYBY TEXT");
  }
  if (settings.hostLine() != HostLine::kDoor32) return;
  const std::string& record = settings.EXITINFOPATH;
  if (!IsDoor32SysName(record)) {
    Warn(line, named + " takes the caller's line from DOOR32.SYS, but EXITINFOPATH is " +
                   Quoted(record) + ": ringstay ends the run with exit code 1");
    return;
  }
  const DosFiles& files = configuration_.files();
  std::string bytes;
  if (!files.Exists(record) ||
      !ReadFilePrefix(files, files.HostPath(record), kDropFileReadLimit, bytes).ok()) {
    return;  // the caller record's own check says so
  }
  const Door32Connection connection = Door32ConnectionOf(bytes);
  const std::string ends = ": ringstay ends the run with exit code 1";
  if (!connection.commType) {
    Warn(line, Quoted(record) + " line 1, the comm type, is " +
                   Quoted(connection.commTypeLine) + ", not 0, 1 or 2" + ends);
  } else if (*connection.commType == Door32CommType::kSerial) {
    Warn(line, Quoted(record) + " gives comm type 1 (a serial port), which " + named +
                   " does not serve" + ends + "; name the port with DEVICE instead");
  } else if (*connection.commType == Door32CommType::kLocal) {
    Note(line, named + ": as " + Quoted(record) +
                   " now stands (comm type 0), the caller is on standard input and output");
  } else if (connection.handle < 0) {
    Warn(line, Quoted(record) + " line 2 holds no socket descriptor" + ends);
  } else {
    Note(line, named + ": as " + Quoted(record) +
                   " now stands (comm type 2), the caller is on the telnet socket the BBS "
                   "hands over as descriptor " + std::to_string(connection.handle));
  }
}

// A trial connection that offers the COM-PORT option and says nothing more, so the
// modem's lines and settings stay as a node on line may need them.
void Checker::CheckNetworkPort(int line, const std::string& device) {
  const std::string hostAndPort = device.substr(sizeof kRfc2217Prefix - 1);
  if (!ValidHostAndPort(hostAndPort)) {
    Warn(line, "DEVICE " + Quoted(device) + " is not rfc2217://HOST:PORT");
    return;
  }
  const PortServerTrial trial = TryPortServer(hostAndPort, kPortServerTrialSeconds);
  if (!trial.connected) {
    Warn(line,
         "the port cannot be opened: " + Printable(device + ": " + trial.failure) + kPortEndsRun);
  } else if (!trial.answered) {
    Warn(line, "DEVICE " + Quoted(device) + " takes a connection but is no RFC 2217 port server (" +
                   trial.failure + "): ringstay would find no modem there");
  }
}

void Checker::CheckDevicePath(int line, const std::string& device) {
  // A relative name is taken from the folder: "line1" with folder "door" becomes "door/line1",
  // while "/dev/ttyS0" stays as it is.
  const std::string hostPath =
      device[0] == '/' || folder_.empty() ? device : folder_ + "/" + device;
  const DeviceProbe probe = ProbeDevice(hostPath);
  if (!probe.status.ok()) {
    Warn(line, "the port cannot be opened: " + Printable(probe.status.error) + kPortEndsRun);
    return;
  }
  const std::string named = "DEVICE " + ShownValue(device);
  const std::string noLines = ": it has no modem-control lines";
  const std::string noCarrier =
      ", so a remote caller's run ends at once with exit code 9 (no carrier); it serves only "
      "for a test at the keyboard (a caller record with baud 0)";
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a DeviceKind is added.
  switch (probe.kind) {
    case DeviceKind::kModemLines:
      break;
    case DeviceKind::kNotTerminal:
      Warn(line, named + " is not a terminal" + noLines + noCarrier);
      break;
    case DeviceKind::kPseudoTerminal:
      Warn(line, named + " is a pseudo-terminal" + noLines + noCarrier);
      break;
    case DeviceKind::kNoModemLines:
      Warn(line, named + " is a terminal without modem-control lines" + noCarrier);
      break;
  }
}

void Checker::CheckWholeFile() {
  const Settings& settings = configuration_.settings();
  for (const EarlyFlagLine& early : earlyFlagLines_) {
    if (early.recordName != settings.EXITINFOPATH) {
      warnings_[early.warning].text +=
          " (a flag line reads the record named when it is read: EXITINFOPATH comes too late)";
    }
  }
  const int logLine = LineOf("LOGPATH");
  if (firstFlagLine_.number != 0 && firstFlagLine_.number < logLine) {
    // The run takes its log from the last LOGPATH line before any line acts.
    Warn(firstFlagLine_.number,
         firstFlagLine_.keyword + " comes before LOGPATH (line " + std::to_string(logLine) +
             "): ringstay logs an end on this line to the log that line names, which the order "
             "of the file hides; put LOGPATH above the flag lines, as the example configuration "
             "does");
  }
  if (settings.SYSOPNAME.empty()) {
    Warn(LineOf("SYSOPNAME"), "SYSOPNAME is missing or empty: ringstay ends with exit code 3");
  }
  if (settings.USERTIMEOUT <= 0) {
    Warn(LineOf("USERTIMEOUT"),
         "USERTIMEOUT is missing or 0: every prompt to a remote caller times out at once "
         "(exit code 8)");
  }
  const bool byText = settings.VERIFYBY == VerifyBy::kText;
  if (settings.MODEMTIMEOUT <= 0 && !byText) {
    Warn(LineOf("MODEMTIMEOUT"),
         "MODEMTIMEOUT is missing or 0: the modem gets no time to connect a call-back");
  }
  if (settings.MAXATTEMPTS <= 0 && !byText) {
    Warn(LineOf("MAXATTEMPTS"), "MAXATTEMPTS is missing or 0: no call-back is ever dialled");
  }
  // A goodbye file that is not named is simply not shown; one that is named must exist.
  const std::string endsRun = "ringstay ends with exit code 1 when it shows it";
  if (!settings.VALIDGOODBYE.empty()) {
    CheckFile("VALIDGOODBYE", settings.VALIDGOODBYE, endsRun + " after a validation");
  }
  if (!settings.INVALIDGOODBYE.empty()) {
    CheckFile("INVALIDGOODBYE", settings.INVALIDGOODBYE, endsRun + " after a failed validation");
  }
  if (!settings.LDGOODBYE.empty() && !byText &&
      (settings.LONGDISTANCE == LongDistance::kNoLdCall || settings.ldHoursGiven)) {
    CheckFile("LDGOODBYE", settings.LDGOODBYE, endsRun + " to a refused long-distance caller");
  }
  CheckFile("EXITINFOPATH", settings.EXITINFOPATH,
            "the BBS writes it before it starts the door; without it ringstay ends with exit "
            "code 1");
  AddFindings(LineOf("EXITINFOPATH"),
              CheckCallerRecordFile(settings.EXITINFOPATH, configuration_.files(), !byText));
  if (IsDoor32SysName(settings.EXITINFOPATH) && settings.VALIDCOMMAND.empty()) {
    Warn(LineOf("EXITINFOPATH"),
         "EXITINFOPATH names a DOOR32.SYS, which no BBS reads back, and VALIDCOMMAND is not "
         "given to carry the upgrade: ringstay ends the run with exit code 1");
  }
  const char* path = std::getenv("PATH");
  AddFindings(LineOf("VALIDCOMMAND"),
              CheckValidCommand(settings.VALIDCOMMAND, folder_, path != nullptr ? path : ""));
  CheckTextVerification(path != nullptr ? path : "");
  CheckWritableFiles();
  CheckDevice();
  CheckBadNumberList();
}

// Which keywords each way of verifying leaves unused, and what a run verified by text
// needs to send its codes.
void Checker::CheckTextVerification(const std::string& path) {
  const Settings& settings = configuration_.settings();
  if (settings.VERIFYBY != VerifyBy::kText) {
    for (const char* keyword :
         {"CODEMINUTES", "TEXTCOMMAND", "TEXTMESSAGE", "TEXTCOUNTRY", "TEXTLIMIT", "TEXTLOG"}) {
      if (LineOf(keyword) != 0) {
        Note(LineOf(keyword), std::string(keyword) + " is used only with VERIFYBY TEXT");
      }
    }
    return;
  }
  for (const char* keyword : {"LONGDISTANCE", "LDSTART", "LDSTOP", "YOURCITYST", "LDGOODBYE"}) {
    if (LineOf(keyword) != 0) {
      Warn(LineOf(keyword), std::string(keyword) +
                                " is not used with VERIFYBY TEXT: a text message costs no toll, "
                                "so no long-distance question or refusal is made");
    }
  }
  if (SplitCommandWords(settings.TEXTCOMMAND).empty()) {
    Warn(LineOf("TEXTCOMMAND"),
         "VERIFYBY TEXT without a TEXTCOMMAND: every run ends with exit code 1 before a code "
         "is sent");
  }
  AddFindings(LineOf("TEXTCOMMAND"), CheckTextCommand(settings.TEXTCOMMAND, folder_, path));
  Note(LineOf("TEXTLOG"), "the text messages are counted in " + Quoted(TextLogName(settings)));
}

void Checker::CheckWritableFiles() {
  const Settings& settings = configuration_.settings();
  const std::string user = CurrentUser();
  Note(0, "files are judged as " + user +
              ", the user this check runs as: run it as the user the BBS runs ringstay as");
  const auto check = [&](WrittenFile file, const std::string& keyword, const std::string& name) {
    const WriteAccess access = ProbeWriteAccess(configuration_.files().HostPath(name));
    AddFindings(LineOf(keyword), WriteFindings(file, keyword, name, access, user));
  };
  if (settings.loggingOn && !settings.LOGPATH.empty()) {
    check(WrittenFile::kLog, "LOGPATH", settings.LOGPATH);
  }
  if (settings.userDirOn && !settings.USERDIR.empty()) {
    check(WrittenFile::kDirectory, "USERDIR", settings.USERDIR);
  }
  if (settings.badNumberOn && !settings.BADNUMBER.empty()) {
    check(WrittenFile::kBadNumbers, "BADNUMBER", settings.BADNUMBER);
  }
  // Nothing is ever written into a DOOR32.SYS.
  if (!IsDoor32SysName(settings.EXITINFOPATH)) {
    check(WrittenFile::kCallerRecord, "EXITINFOPATH", settings.EXITINFOPATH);
  }
  if (settings.VERIFYBY == VerifyBy::kText) {
    check(WrittenFile::kTextLog, "TEXTLOG", TextLogName(settings));
  }
}

void Checker::CheckBadNumberList() {
  const std::string& name = configuration_.settings().BADNUMBER;
  if (LineOf("BADNUMBER") == 0 || name.empty()) return;
  // A missing list is created by the first run, with a header line only.
  TextReader list;
  if (!list.Open(configuration_.files(), configuration_.files().HostPath(name)).ok()) return;
  std::string line;
  int number = 0;
  while (list.NextLine(line)) {
    ++number;
    if (line.empty()) {
      warnings_.push_back({number, "an empty line refuses every number", Printable(name)});
    }
  }
}

int Checker::Report() {
  for (const Warning& note : notes_) {
    out_ << path_;
    if (note.line > 0) out_ << ":" << note.line;
    out_ << ": note: " << note.text << "\n";
  }
  for (const Warning& warning : warnings_) {
    if (!warning.file.empty()) {
      out_ << warning.file << ":" << warning.line << ": " << warning.text << "\n";
      continue;
    }
    out_ << path_;
    if (warning.line > 0) out_ << ":" << warning.line;
    out_ << ": warning: " << warning.text << "\n";
  }
  if (warnings_.empty()) {
    out_ << path_ << ": no warnings\n";
    return kExitOk;
  }
  out_ << path_ << ": " << warnings_.size() << (warnings_.size() == 1 ? " warning" : " warnings")
       << "\n";
  return kExitWarning;
}

}  // namespace

// The lines read before a failure have already been shown on `out`, but the warnings collected for
// them are not printed, because Report is not reached.
int CheckConfiguration(const std::string& configPath, const std::string& folder, std::ostream& out,
                       std::ostream& err) {
  Checker checker(configPath, folder, out);
  FileStatus status = checker.Open();
  if (status.ok()) status = checker.ReadLines();
  if (!status.ok()) {
    err << "ringstay-admin check: " << Printable(status.error) << "\n";
    return kExitFailure;
  }
  checker.CheckWholeFile();
  return checker.Report();
}

int RunCheckCommand(const std::vector<std::string>& arguments, const AdminContext& context) {
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  const ParsedArguments parsed = ParseArguments(arguments, {}, {});
  // Tested before the error, so help wins when both are present.
  if (parsed.Has("help")) {
    out << kCheckHelp;
    return kExitOk;
  }
  if (!parsed.error.empty() || parsed.words.size() > 1) {
    return UsageError(err, "check",
                      parsed.error.empty() ? "at most one configuration file" : parsed.error);
  }
  return CheckConfiguration(parsed.words.empty() ? "rg.cfg" : parsed.words[0], context.folder, out,
                            err);
}

}  // namespace ringstay
