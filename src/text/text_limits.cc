// TEXTLOG under its lock: read whole, counted, one record appended, or the file rewritten
// without older days. Nothing that polls runs while the lock is held.
#include "text/text_limits.h"

#include <algorithm>
#include <cstdio>

#include "config/text_log_name.h"
#include "io/run_abort.h"
#include "phone/lock_wait.h"
#include "platform/files/random_file.h"
#include "platform/files/whole_file.h"

namespace ringstay {

namespace {

// Locks the file the name gives now: a rewrite renames a new file over the name, and a
// lock on the file opened before it would guard nothing, so that one is opened instead.
// Empty, or why the lock could not be had.
std::string LockTextLog(Spine& io, RandomFile& file, const std::string& name,
                        const std::string& path) {
  LockWait wait(io, name, true, true);
  for (;;) {
    const FileStatus locked = wait.Lock(file, true);
    if (!locked.ok()) {
      wait.LogIfLong();
      return locked.error;
    }
    if (file.IsFileAt(path)) {
      wait.LogIfLong();
      return {};
    }
    file.Unlock();
    if (wait.timeUp()) {
      wait.LogIfLong();
      return path + ": lock: the file keeps being replaced";
    }
    const FileStatus opened = file.Open(io.machine.files, path);
    if (!opened.ok()) return opened.error;
  }
}

// Under the lock: the counts, and the reservation when no limit is reached. Empty
// `error` on success.
TextLimit CheckAndReserve(Spine& io, RandomFile& file, const std::string& path,
                          const TextLogEntry& entry, std::string& error) {
  uint64_t size = 0;
  FileStatus status = file.Size(size);
  std::string bytes;
  if (status.ok()) status = file.ReadAt(0, static_cast<size_t>(size), bytes);
  if (!status.ok()) {
    error = status.error;
    return TextLimit::kNone;
  }
  const TextCounts counts = CountTextLog(bytes, entry.day, entry.number, entry.caller);
  const TextLimit reached = LimitReached(counts, io.settings.TEXTLIMIT, io.settings.textLimitAll);
  if (reached != TextLimit::kNone) return reached;
  const std::string record = EncodeTextLogEntry(entry);
  if (counts.otherDays) {
    // The whole file anew, today's records and this one, renamed over the name.
    status = WriteFileAtomically(io.machine.files, path,
                                 TextLogRecordsOf(bytes, entry.day) + record, true);
  } else {
    status = file.WriteAt(bytes.size(), record);
  }
  error = status.error;
  return TextLimit::kNone;
}

}  // namespace

std::string DayOf(const DateTime& when) {
  char day[16];
  std::snprintf(day, sizeof day, "%04d%02d%02d", when.year % 10000, when.month % 100,
                when.day % 100);
  return day;
}

TextLimit ReserveTextMessage(Spine& io, const std::string& number) {
  const std::string name = TextLogName(io.settings);
  const std::string path = io.machine.files.HostPath(name);
  RandomFile file;
  FileStatus opened = file.Open(io.machine.files, path);
  if (!opened.ok()) AbortOnFileError(io, name, opened.error);
  std::string error = LockTextLog(io, file, name, path);
  if (!error.empty()) {
    file.Close();
    io.poll.TakeStop();
    AbortOnFileError(io, name, error);
  }
  const TextLogEntry entry{DayOf(io.machine.clock.Now()), number, io.record.callerName()};
  const TextLimit reached = CheckAndReserve(io, file, path, entry, error);
  file.Unlock();
  file.Close();
  if (!error.empty()) AbortOnFileError(io, name, error);
  return reached;
}

}  // namespace ringstay
