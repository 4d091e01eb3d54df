// The verified-number directory (fixed 60-byte records) and the bad-number list (text
// lines): the two checks, the caller's directory entry, and the appends to both files.
// Every node of a BBS shares both files: the directory is searched under a shared lock
// and appended to under an exclusive one, and the bad-number line is added under a lock.
// Nothing that polls (a text for the caller, an abort) runs while a lock is held.
#include "phone/number_files.h"

#include <algorithm>

#include "io/caller_output.h"
#include "io/local_output.h"
#include "io/port.h"
#include "io/run_abort.h"
#include "io/run_end.h"
#include "log/log_writer.h"
#include "phone/lock_wait.h"
#include "platform/files/file_append.h"
#include "platform/files/random_file.h"
#include "record/bad_number_list.h"
#include "record/bad_number_scan.h"
#include "record/directory_search.h"
#include "support/local_console.h"
#include "support/text_codes.h"

namespace ringstay {

namespace {

// Locks the directory file that USERDIR names now. `ringstay-admin dir` rewrites the
// directory by renaming a new file over the name; a lock on the file this run opened
// earlier would then guard nothing, so the new file is opened and locked instead.
// A lock that cannot be had ends the run with code 1; a stop asked for meanwhile ends
// it with the stop's own end.
void LockDirectory(Spine& io, RandomFile& file, bool exclusive) {
  const std::string& name = io.settings.USERDIR;
  LockWait wait(io, name, true, true);
  for (;;) {
    const FileStatus locked = wait.Lock(file, exclusive);
    if (!locked.ok()) {
      wait.LogIfLong();
      io.poll.TakeStop();
      AbortOnFileError(io, name, locked.error);
    }
    const std::string path = io.machine.files.HostPath(name);
    if (file.IsFileAt(path)) {
      wait.LogIfLong();
      return;
    }
    file.Unlock();
    if (wait.timeUp()) {
      wait.LogIfLong();
      AbortOnFileError(io, name, path + ": lock: the file keeps being replaced");
    }
    const FileStatus opened = file.Open(io.machine.files, path);
    if (!opened.ok()) AbortOnFileError(io, name, opened.error);
  }
}

[[noreturn]] void RefuseDuplicate(Spine& io, NumberChoice& choice) {
  io.port.WaitOutputSent();
  SendAndDrain(io, std::string(kCrLf) +
                       "This Phone Number is already in use.  Please leave a note to" + kCrLf);
  SendAndDrain(io, std::string("the Sysop informing him if there is a problem.") + kCrLf);
  SendAndDrain(io, std::string(kCrLf) + "Returning you to the BBS..." + kCrLf);
  // The number checked, also when the refusal comes at the commit, after the number
  // dialled has lost its area code.
  io.log.Write(
      LogEntry{'#', "Phone Dupe - " + io.record.callerName() + " at " + choice.chosenNumber});
  choice.directoryFile.Close();
  EndRun(io, ExitCode::kDuplicate, Line::kKeep);
}

[[noreturn]] void RefuseBadNumber(Spine& io, const NumberChoice& choice, const LineSearch& match) {
  SendToCaller(io, std::string(kCrLf) + "Your number has been flagged as a BAD number..." + kCrLf);
  AbortRoutine(
      io, Abort{io.record.callerName() + " at " + choice.chosenNumber, "Bad Number Detection"});
  // Which line refused the number, so that the sysop can find a stray empty line.
  const std::string matched =
      choice.chosenNumber.substr(choice.chosenNumber.size() - match.lineLength);
  io.log.Write(LogEntry{' ', BadNumberLineNote(io.settings.BADNUMBER, match.line, matched)});
  EndRun(io, ExitCode::kBadNumber, Line::kKeep);
}

// A file that could not take its line: shown to the sysop and logged, the run goes on.
void ReportUnwritten(Spine& io, const std::string& error) {
  ShowLocal(io, std::string(kCrLf) + error + kCrLf);
  io.log.Write(LogEntry{' ', "ERROR: " + error});
}

constexpr char kCtrlZ = 26;
constexpr size_t kScanBlock = 1 << 20;

// Where the text of a list ends: at its first Ctrl-Z, else at the end of the file.
FileStatus TextEnd(const RandomFile& file, uint64_t size, uint64_t& end) {
  std::string block;
  for (uint64_t offset = 0; offset < size; offset += kScanBlock) {
    const FileStatus read = file.ReadAt(offset, kScanBlock, block);
    if (!read.ok()) return read;
    const size_t found = block.find(kCtrlZ);
    if (found != std::string::npos) {
      end = offset + found;
      return {};
    }
    if (block.size() < kScanBlock) break;
  }
  end = size;
  return {};
}

// Puts `number` on a line of its own at the end of the list's text: at the end of the
// file when the text runs to it, else in place of the Ctrl-Z, which moves behind it.
// What lay after a Ctrl-Z was never part of the list, and a line written there would
// never be read.
FileStatus AddListLine(Spine& io, const std::string& path, const std::string& number) {
  RandomFile file;
  FileStatus status = file.Open(io.machine.files, path);
  if (!status.ok()) return status;
  // Another node's lockout may be writing too: the scan and the write go together.
  // Nobody is on line to be told of the wait, and the line is worth it even after a stop.
  LockWait wait(io, io.settings.BADNUMBER, false, false);
  status = wait.Lock(file, true);
  wait.LogIfLong();
  if (!status.ok()) return status;
  uint64_t size = 0;
  uint64_t end = 0;
  std::string last;
  status = file.Size(size);
  if (status.ok()) status = TextEnd(file, size, end);
  if (status.ok() && end > 0) status = file.ReadAt(end - 1, 1, last);
  if (status.ok()) {
    // A last line that the sysop left without its line end would otherwise run into the
    // new number, and neither would match again.
    std::string line = number + kCrLf;
    if (!last.empty() && last[0] != '\n' && last[0] != '\r') line = kCrLf + line;
    // Through the locked descriptor: closing any other one would release the lock.
    status = file.WriteAt(end, end == size ? line : line + kCtrlZ);
  }
  file.Unlock();
  return status;
}

}  // namespace

std::string BadNumberLineNote(const std::string& listName, uint64_t line, const std::string& text) {
  const std::string where = listName + ":" + std::to_string(line) + ": ";
  if (text.empty()) return where + "an empty line refuses every number";
  return where + "the line " + text + " refuses every number that ends in it";
}

void CheckDirectory(Spine& io, NumberChoice& choice) {
  const std::string& name = io.settings.USERDIR;
  const FileStatus opened =
      choice.directoryFile.Open(io.machine.files, io.machine.files.HostPath(name));
  if (!opened.ok()) AbortOnFileError(io, name, opened.error);
  // A file just created empty is searched too: another node may have filled it since.
  LockDirectory(io, choice.directoryFile, false);
  uint64_t end = 0;
  bool duplicate = false;
  const FileStatus searched =
      SearchDirectory(choice.directoryFile, 0, choice.readBlock, choice.chosenNumber, duplicate, end);
  // The commit searches only what other nodes add after this.
  choice.directorySeen = {};
  if (searched.ok() && choice.directoryFile.Stamp(choice.directorySeen).ok()) {
    choice.directorySeen.size = end;
  }
  choice.directoryFile.Unlock();
  if (!searched.ok()) AbortOnFileError(io, name, searched.error);
  if (duplicate) RefuseDuplicate(io, choice);
}

void CheckBadNumbers(Spine& io, NumberChoice& choice) {
  const std::string& name = io.settings.BADNUMBER;
  const std::string path = io.machine.files.HostPath(name);
  BlockReader file;
  if (!file.Open(io.machine.files, path).ok()) {
    // Something there that cannot be read must not pass for a missing list.
    if (PathExists(io.machine.files.system(), path)) {
      AbortOnFileError(io, name, name + ": cannot be read");
    }
    // A new list refuses nothing; the sysop fills it in, and voice answers add to it.
    // Of two nodes that find it missing at once, only one writes the header.
    const FileStatus created =
        AppendToFile(io.machine.files, path, "", BadNumberHeaderLine() + kCrLf);
    if (!created.ok()) AbortOnFileError(io, name, created.error);
    return;
  }
  LineSearch match;
  const FileStatus searched =
      SearchBadNumberFile(file, choice.readBlock, choice.chosenNumber, match);
  file.Close();
  // A list that could not be read to its end cannot clear the number.
  if (!searched.ok()) AbortOnFileError(io, name, searched.error);
  if (match.found) RefuseBadNumber(io, choice, match);
}

void PrepareDirectoryEntry(Spine& io, NumberChoice& choice) {
  // The name's length byte and all 35 bytes of its area, exactly as the record holds them.
  const auto name = io.record.bytes.begin() + static_cast<std::ptrdiff_t>(kCallerNameField.offset);
  const std::string nameField(name, name + static_cast<std::ptrdiff_t>(1 + kCallerNameField.width));
  choice.directoryEntry =
      MakeDirectoryEntry(choice.chosenNumber, nameField, DirectoryDate(io.machine.clock.Now()),
                         static_cast<uint16_t>(io.record.userRecordNumber()));
}

void RecordNumber(Spine& io, NumberChoice& choice) {
  const std::string& name = io.settings.USERDIR;
  RandomFile& file = choice.directoryFile;
  if (!file.isOpen()) {
    const FileStatus opened = file.Open(io.machine.files, io.machine.files.HostPath(name));
    if (!opened.ok()) AbortOnFileError(io, name, opened.error);
  }
  choice.directoryWrite = {};
  LockDirectory(io, file, true);
  // Only what was added since the check needs a search, if the file is still the one
  // checked and has not been cut: from the record that was partial then, which the
  // next append overwrote. Any other file is searched whole.
  FileStamp now;
  FileStatus status = file.Stamp(now);
  const FileStamp& seen = choice.directorySeen;
  const bool grown = now.device == seen.device && now.inode == seen.inode && now.size >= seen.size;
  const uint64_t from = grown ? seen.size / kDirectoryEntrySize * kDirectoryEntrySize : 0;
  bool duplicate = false;
  if (status.ok()) {
    uint64_t end = 0;
    status = SearchDirectory(file, from, choice.readBlock, choice.chosenNumber, duplicate, end);
  }
  if (status.ok() && !duplicate) {
    // The record after the last whole one: a partial record at the end is the remains
    // of a write that never finished, and the new record takes its place.
    const uint64_t wholeRecords = now.size / kDirectoryEntrySize;
    status = file.WriteAt(wholeRecords * kDirectoryEntrySize, choice.directoryEntry.Bytes(),
                          choice.directoryWrite);
  }
  if (status.ok() && !duplicate) return;  // recorded, the lock still held
  // Nothing more happens under the lock: the caller is told only once it is released.
  file.Unlock();
  // Another node recorded the number since this run checked it: one number, one account.
  if (duplicate) RefuseDuplicate(io, choice);
  if (choice.directoryWrite.unknown) {
    NumberMayBeOnFile(io, choice, {status.error}, Abort{"", name, false, status.error});
  }
  AbortOnFileError(io, name, status.error);
}

bool TakeBackNumber(NumberChoice& choice) {
  const bool takenBack = choice.directoryFile.TakeBack(choice.directoryWrite).ok();
  choice.directoryFile.Unlock();
  return takenBack;
}

void ReleaseDirectory(NumberChoice& choice) {
  choice.directoryFile.Unlock();
  choice.directoryFile.Close();
}

void NumberMayBeOnFile(Spine& io, const NumberChoice& choice, const FaultReason& shown,
                       const Abort& abort) {
  // The note goes first: the abort routine's texts are polling points, and a stop taken
  // there would end the run with entries of its own.
  const std::string& number = choice.chosenNumber;
  io.log.Write(LogEntry{'!', "ERROR: " + io.settings.USERDIR + ": " + io.record.callerName() +
                                 " at " + number +
                                 " may be on file: check with ringstay-admin dir find " + number});
  ShowFault(io, shown);
  AbortRun(io, abort, shown);
}

void AppendBadNumber(Spine& io, const NumberChoice& choice) {
  const std::string path = io.machine.files.HostPath(io.settings.BADNUMBER);
  const FileStatus added = AddListLine(io, path, choice.chosenNumber);
  if (!added.ok()) ReportUnwritten(io, added.error);
}

}  // namespace ringstay
