// The configuration check: the program's reader over a quiet machine, every line
// shown as stored, then the warnings.
#include "admin/config_check.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>

#include "admin/admin_files.h"
#include "admin/display_text.h"
#include "admin/keyword_table.h"
#include "admin/options.h"
#include "admin/quiet_config.h"
#include "admin/record_check.h"
#include "support/strings.h"

namespace ringstay {

namespace {

constexpr char kCheckHelp[] =
    "usage: ringstay-admin check [CONFIG]\n"
    "\n"
    "Reads CONFIG (default rg.cfg) with ringstay's own configuration reader and lists\n"
    "each line: its number, the keyword, the value as ringstay stores it, and what the\n"
    "setting does. Then it warns about: unknown keywords (with the nearest known one),\n"
    "lines ringstay ignores, numbers that are not numbers, a missing SYSOPNAME,\n"
    "USERTIMEOUT, MODEMTIMEOUT or MAXATTEMPTS of 0, a LOGSTYLE that is not BINK or FD,\n"
    "extra QUICKPHONE or AREACODE lines, goodbye files and the caller record that do\n"
    "not exist, a caller record too short for any layout or without a password, a\n"
    "VALIDCOMMAND program that is not found, and a DEVICE that is missing or cannot\n"
    "be opened. It also names the caller record's layout and the program VALIDCOMMAND\n"
    "runs.\n"
    "\n"
    "File names are looked up from the current directory, as ringstay does: run the\n"
    "check in the door's folder. The check writes nothing.\n"
    "\n"
    "Exit status: 0 no warnings, 1 warnings, 2 the file cannot be read or a usage error.\n";

constexpr char kRfc2217Prefix[] = "rfc2217://";

struct Warning {
  int line;  // 0 for the file as a whole
  std::string text;
};

// The number at the start of `value` as the program reads it, before rounding.
double LeadingNumber(const std::string& value) {
  size_t i = value.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (value[i] == '+' || value[i] == '-') negative = value[i++] == '-';
  double number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
  }
  if (i < value.size() && value[i] == '.') {
    double scale = 0.1;
    for (++i; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, scale /= 10) {
      number += (value[i] - '0') * scale;
    }
  }
  return negative ? -number : number;
}

class Checker {
 public:
  Checker(const std::string& path, const std::string& folder, std::ostream& out)
      : path_(path), folder_(folder), out_(out), configuration_(folder) {}

  FileStatus Open() { return configuration_.Open(path_); }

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
  void CheckValue(int number, const KeywordInfo& info, const std::string& value);
  void CheckFile(const std::string& keyword, const std::string& name, const std::string& why);
  void CheckDevice();
  void Warn(int line, const std::string& text) { warnings_.push_back({line, text}); }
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
  QuietConfiguration configuration_;
  std::vector<Warning> warnings_;
  std::vector<Warning> notes_;  // what the operator should know, which is no fault
  std::map<std::string, int> lastLine_;  // the last line that gave each keyword
  struct EarlyFlagLine {
    size_t warning;
    std::string recordName;
  };
  // Flag lines that found no caller record; the hint depends on later lines.
  std::vector<EarlyFlagLine> earlyFlagLines_;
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
  const KeywordInfo* info = FindKeyword(keyword);
  if (info == nullptr) {
    configuration_.Apply(line);
    Show(number, Printable(keyword), "(unknown keyword, ignored)");
    const std::string nearest = NearestKeyword(keyword);
    Warn(number, "unknown keyword " + Quoted(keyword) +
                     (nearest.empty() ? std::string() : " (did you mean " + nearest + "?)") +
                     ": ringstay ignores the line");
    return;
  }

  const std::string recordName = configuration_.settings().EXITINFOPATH;
  const int code = configuration_.Apply(line);
  lastLine_[keyword] = number;
  Show(number, keyword, info->stored(configuration_.settings()) + "  -- " + info->purpose);

  if (code != kRunGoesOn) {
    if (info->rule == ValueRule::kFlagSpecification) {
      const bool exists = configuration_.program().machine.files.Exists(recordName);
      Warn(number, keyword + " loads the caller record " + Quoted(recordName) +
                       (exists ? ", which ringstay cannot read as one"
                               : ", which cannot be opened") +
                       ": ringstay would end the run here with exit code " + std::to_string(code));
      earlyFlagLines_.push_back({warnings_.size() - 1, recordName});
    } else {
      Warn(number,
           "ringstay would end the run on this line with exit code " + std::to_string(code));
    }
  }
  if (blank == std::string::npos) {
    Warn(number, keyword + " has no value (no blank after the keyword)");
  }
  CheckValue(number, *info, value);
}

void Checker::CheckValue(int number, const KeywordInfo& info, const std::string& value) {
  const Settings& settings = configuration_.settings();
  if (IsNumericRule(info.rule)) {
    const double written = LeadingNumber(value);
    if (!WrittenAsNumber(value)) {
      Warn(number, info.keyword + " " + Quoted(value) + " is not a number: it reads as 0");
    } else if (info.rule == ValueRule::kInteger) {
      const double rounded = std::nearbyint(written);
      if (rounded > 32767 || rounded < -32768) {
        Warn(number, info.keyword + " " + Quoted(value) +
                         " is outside -32768..32767: it is stored as " + info.stored(settings));
      }
    }
  }
  if (info.keyword == "LOGSTYLE" && value != "BINK" && value != "FD") {
    const std::string capitals = UpperCased(value);
    if (capitals == "FD") {
      Warn(number, "LOGSTYLE " + Quoted(value) +
                       " is not \"FD\": the style is matched with its case, so the log is "
                       "written in the BINK style");
    } else if (capitals == "BINK") {
      Warn(number, "LOGSTYLE " + Quoted(value) +
                       " is not \"BINK\": the style is matched with its case (the log is "
                       "still written in the BINK style)");
    } else {
      Warn(number, "LOGSTYLE " + Quoted(value) +
                       " is neither \"BINK\" nor \"FD\": the log is written in the BINK style");
    }
  }
  if (info.keyword == "QUICKPHONE" && ++quickPhoneLines_ > 2) {
    Warn(number, "QUICKPHONE line " + std::to_string(quickPhoneLines_) +
                     ": only the first two count, ringstay ignores this one");
  }
  if (info.keyword == "AREACODE" && ++areaCodeLines_ > 5) {
    Warn(number, "AREACODE line " + std::to_string(areaCodeLines_) +
                     ": the list has room for five" +
                     (settings.areaCodeCount < areaCodeLines_ ? ", ringstay ignores this one"
                                                              : std::string()));
  }
}

void Checker::CheckFile(const std::string& keyword, const std::string& name,
                        const std::string& why) {
  const int line = LineOf(keyword);
  if (line == 0 && keyword != "EXITINFOPATH") {
    Warn(0, keyword + " is not given: " + why);
  } else if (!configuration_.program().machine.files.Exists(name)) {
    Warn(line, keyword + " " + Quoted(name) + " does not exist: " + why);
  }
}

void Checker::CheckDevice() {
  const Settings& settings = configuration_.settings();
  const int line = LineOf("DEVICE");
  std::string device = settings.DEVICE;
  if (device.empty()) {
    // The driver falls back on the serial port of that number.
    device = "/dev/ttyS" + std::to_string(static_cast<uint16_t>(settings.PORT));
    Warn(line, std::string(line == 0 ? "DEVICE is not given" : "DEVICE is empty") +
                   ": ringstay uses " + device + " for PORT " + std::to_string(settings.PORT));
  }
  if (device.rfind(kRfc2217Prefix, 0) == 0) {
    if (!ValidHostAndPort(device.substr(sizeof kRfc2217Prefix - 1))) {
      Warn(line, "DEVICE " + Quoted(device) + " is not rfc2217://HOST:PORT");
    }
    return;
  }
  const std::string hostPath =
      device[0] == '/' || folder_.empty() ? device : folder_ + "/" + device;
  const FileStatus opened = TryOpenDevice(hostPath);
  if (!opened.ok()) Warn(line, "the port cannot be opened: " + Printable(opened.error));
}

void Checker::CheckWholeFile() {
  const Settings& settings = configuration_.settings();
  for (const EarlyFlagLine& early : earlyFlagLines_) {
    if (early.recordName != settings.EXITINFOPATH) {
      warnings_[early.warning].text +=
          " (a flag line reads the record named when it is read: EXITINFOPATH comes too late)";
    }
  }
  if (settings.SYSOPNAME.empty()) {
    Warn(LineOf("SYSOPNAME"), "SYSOPNAME is missing or empty: ringstay ends with exit code 3");
  }
  if (settings.USERTIMEOUT <= 0) {
    Warn(LineOf("USERTIMEOUT"),
         "USERTIMEOUT is missing or 0: every prompt to a remote caller times out at once "
         "(exit code 8)");
  }
  if (settings.MODEMTIMEOUT <= 0) {
    Warn(LineOf("MODEMTIMEOUT"),
         "MODEMTIMEOUT is missing or 0: the modem gets no time to connect a call-back");
  }
  if (settings.MAXATTEMPTS <= 0) {
    Warn(LineOf("MAXATTEMPTS"), "MAXATTEMPTS is missing or 0: no call-back is ever dialled");
  }
  const std::string endsRun = "ringstay ends with exit code 1 when it shows it";
  CheckFile("VALIDGOODBYE", settings.VALIDGOODBYE, endsRun + " after a validation");
  CheckFile("INVALIDGOODBYE", settings.INVALIDGOODBYE, endsRun + " after a failed validation");
  if (settings.LONGDISTANCE == "NOLDCALL" || settings.ldHoursGiven) {
    CheckFile("LDGOODBYE", settings.LDGOODBYE, endsRun + " to a refused long-distance caller");
  }
  CheckFile("EXITINFOPATH", settings.EXITINFOPATH,
            "the BBS writes it before it starts the door; without it ringstay ends with exit "
            "code 1");
  AddFindings(LineOf("EXITINFOPATH"),
         CheckCallerRecordFile(settings.EXITINFOPATH, configuration_.program().machine.files));
  const char* path = std::getenv("PATH");
  AddFindings(LineOf("VALIDCOMMAND"),
         CheckValidCommand(settings.VALIDCOMMAND, folder_, path != nullptr ? path : ""));
  CheckDevice();
}

int Checker::Report() {
  for (const Warning& note : notes_) {
    out_ << path_;
    if (note.line > 0) out_ << ":" << note.line;
    out_ << ": note: " << note.text << "\n";
  }
  for (const Warning& warning : warnings_) {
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

bool WrittenAsNumber(const std::string& value) {
  size_t i = value.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (value[i] == '+' || value[i] == '-') ++i;
  const auto digitAt = [&value](size_t at) {
    return at < value.size() && value[at] >= '0' && value[at] <= '9';
  };
  return digitAt(i) || (i < value.size() && value[i] == '.' && digitAt(i + 1));
}

bool ValidHostAndPort(const std::string& hostAndPort) {
  const size_t colon = hostAndPort.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string host = hostAndPort.substr(0, colon);
  if (host.find_first_of("/ \t") != std::string::npos) return false;
  const bool bracketed = host.front() == '[';
  if (bracketed != (host.back() == ']') || (bracketed && host.size() < 3)) return false;
  if (!bracketed && host.find(':') != std::string::npos) return false;
  // The port is a number or a service name, as the connection looks it up.
  const std::string port = hostAndPort.substr(colon + 1);
  long number = 0;
  if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos) {
    return ParseWholeNumber(port, 1, 65535, number);
  }
  const bool letterFirst = !port.empty() && std::isalpha(static_cast<unsigned char>(port[0]));
  return letterFirst && port.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") ==
                            std::string::npos;
}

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
  if (parsed.Has("help")) {
    out << kCheckHelp;
    return kExitOk;
  }
  if (!parsed.error.empty() || parsed.words.size() > 1) {
    err << "ringstay-admin check: "
        << (parsed.error.empty() ? "at most one configuration file" : parsed.error) << "\n"
        << kCheckHelp;
    return kExitFailure;
  }
  return CheckConfiguration(parsed.words.empty() ? "rg.cfg" : parsed.words[0], context.folder, out,
                            err);
}

}  // namespace ringstay
