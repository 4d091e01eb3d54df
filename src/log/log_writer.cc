// The activity log. Each entry is one append-mode write, so nodes sharing a log never
// interleave inside a line, and a write cut short by a full disk is taken back whole;
// a log that cannot be written is reported locally and the run goes on, since logging
// must never change how a run ends.
#include "log/log_writer.h"

#include "platform/files/file_append.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

constexpr int kHeaderWidth = 48;
constexpr char kHeaderIndent[] = "     ";

std::string TimeOfDay(const DateTime& now) {
  return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

std::string MonthName(int month) {
  if (month < 1 || month > 12) month = 1;
  return std::string(kMonthNames + 3 * (month - 1), 3);
}

// Control bytes in caret form (^J, ^[, ^?) and C1 bytes as \x80 to \x9F: a caller's name
// or a typed number can then neither break a log line nor forge one, nor steer the
// terminal of a sysop who reads the log. A caret of the text itself is doubled, so that
// a typed "^[" reads as "^^[", never as an escape.
std::string Printable(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (char original : text) {
    const auto ch = static_cast<uint8_t>(original);
    if (ch < 32) {
      shown += '^';
      shown += static_cast<char>(ch + 64);
    } else if (ch == 127) {
      shown += "^?";
    } else if (ch == '^') {
      shown += "^^";
    } else if (ch >= 0x80 && ch <= 0x9F) {
      shown += "\\x";
      shown += kHex[ch >> 4];
      shown += kHex[ch & 15];
    } else {
      shown += original;
    }
  }
  return shown;
}

std::string HeaderBlock(const std::string& header) {
  const std::string rule = kHeaderIndent + std::string(kHeaderWidth, '%') + kCrLf;
  return std::string(kCrLf) + rule + kHeaderIndent + header + kCrLf + rule + kCrLf;
}

}  // namespace

std::string FormatLogEntry(LogStyle style, char mark, const DateTime& now,
                           const std::string& text) {
  std::string line(1, mark);
  if (style == LogStyle::kFd) {
    line += " " + TimeOfDay(now) + "  Ringstay ";
  } else {
    line += " " + TwoDigits(now.day) + " " + MonthName(now.month) + " " + TimeOfDay(now) + " RGST ";
  }
  return line + Printable(text);
}

void LogWriter::ComposeHeader() {
  const DateTime now = machine_.clock.Now();
  header_ = std::string("%%% Ringstay ") + kVersionText + " Log File % " + TwoDigits(now.month) +
            "-" + TwoDigits(now.day) + " % " + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) +
            " %%%";
}

void LogWriter::Write(const LogEntry& entry) {
  if (!settings_.loggingOn) return;
  std::string text = entry.text;
  if (entry.withCaller) {
    text += record_.callerName();
    if (!dialNumber_.empty()) text += " at " + dialNumber_;
  }
  const std::string line =
      FormatLogEntry(settings_.LOGSTYLE, entry.mark, machine_.clock.Now(), text) + kCrLf;
  // The header block goes first only into a file that this entry creates: of several
  // nodes writing their first entry at once, only one writes it. (Another node's entry
  // written in the instant between that creation and its write stands above the block.)
  // A run that ends before its status screen is drawn (a flag line that finds no caller
  // record) still gives a new log its title.
  if (header_.empty()) ComposeHeader();
  const FileStatus status = AppendToFile(machine_.files, machine_.files.HostPath(settings_.LOGPATH),
                                         line, HeaderBlock(header_));
  if (!status.ok() && reportFailure_) {
    reportFailure_(std::string(kCrLf) + "Cannot write log " + Printable(settings_.LOGPATH) + ": " +
                   Printable(status.error) + kCrLf);
  }
}

void LogWriter::WriteStaged() {
  if (!staged_) return;
  const LogEntry outcome = *staged_;
  staged_.reset();
  Write(outcome);
}

}  // namespace ringstay
