// The activity log: one line per event, BINK or FD layout, header block on a new file.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "config/settings.h"
#include "platform/machine.h"
#include "platform/time/clock.h"
#include "record/caller_record.h"

namespace ringstay {

// One event of the run: its mark (a blank unless set), its text, and whether the
// caller's name and the number dialled follow the text.
struct LogEntry {
  char mark = ' ';
  std::string text;
  bool withCaller = false;
};

class LogWriter {
 public:
  // The caller suffix is read from `record` and `dialNumber` when an entry is written.
  LogWriter(const Settings& settings, Machine& machine, const CallerRecord& record,
            const std::string& dialNumber)
      : settings_(settings), machine_(machine), record_(record), dialNumber_(dialNumber) {}
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Where a log that cannot be written is reported (the local screen); the run goes on.
  void ReportFailuresTo(std::function<void(const std::string&)> report) {
    reportFailure_ = std::move(report);
  }

  // Appends the entry; does nothing without LOGPATH.
  void Write(const LogEntry& entry);

  // The header of a new log file, from the version text and the date and time now:
  // composed when the status screen is drawn, or by the first entry when that comes
  // before.
  void ComposeHeader();
  const std::string& header() const { return header_; }

  // The run's outcome entry, decided before the steps that close the run and written by
  // WriteStaged at its very end. An abort on the way writes its own entries instead,
  // the first of them naming the caller when the outcome entry would have.
  void Stage(const LogEntry& outcome) { staged_ = outcome; }
  void WriteStaged();
  bool stagedWithCaller() const { return staged_ && staged_->withCaller; }

 private:
  const Settings& settings_;
  Machine& machine_;
  const CallerRecord& record_;
  const std::string& dialNumber_;
  std::function<void(const std::string&)> reportFailure_;
  std::string header_;  // 48 characters once composed
  std::optional<LogEntry> staged_;
};

// The entry line (without CR LF) as the log writer composes it; for tests.
std::string FormatLogEntry(LogStyle style, char mark, const DateTime& now, const std::string& text);

}  // namespace ringstay
