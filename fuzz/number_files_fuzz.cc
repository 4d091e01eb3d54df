// Fuzz target: the directory and bad-number checks over arbitrary files (read through
// blocks of the program's size or of a few bytes) and an arbitrary chosen number, against
// the rules written out plainly, and the appends after them: a number once appended to
// either file is refused by the next check (the directory's for numbers that fit its
// field). Every scan of the two files that the processor runs, not only the fastest the
// checks use, is held to the same rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fixtures/scenario.h"
#include "fuzz_support.h"
#include "io/run_end.h"
#include "phone/number_files.h"
#include "record/bad_number_list.h"
#include "record/bad_number_scan.h"
#include "record/directory_entry.h"
#include "record/directory_search.h"
#include "record/number_rules.h"

namespace ringstay {
namespace {

constexpr char kDirectory[] = "userdir.dat";
constexpr char kBadNumbers[] = "badnum.txt";

std::string LastSeven(const std::string& number) {
  return number.size() <= 7 ? number : number.substr(number.size() - 7);
}

// A stored phone field holds the chosen number when, its blanks off both ends and cleaned
// like a typed number, it equals the number, or its last seven characters do, or it
// equals the number's last seven digits.
bool FieldHolds(const std::string& field, const std::string& chosen) {
  const size_t first = field.find_first_not_of(' ');
  const std::string trimmed = first == std::string::npos
                                  ? ""
                                  : field.substr(first, field.find_last_not_of(' ') - first + 1);
  const std::string stored = CleanPhoneNumber(trimmed);
  return stored == chosen || LastSeven(stored) == chosen || stored == LastSeven(chosen);
}

bool DirectoryHolds(const std::string& directory, const std::string& chosen) {
  for (size_t at = 0; at + kDirectoryEntrySize <= directory.size(); at += kDirectoryEntrySize) {
    if (FieldHolds(directory.substr(at, 12), chosen)) return true;
  }
  return false;
}

// The first line of the list that refuses the number (from 1), or 0.
size_t RefusingLine(const std::string& list, const std::string& chosen) {
  const std::vector<std::string> lines = fuzz::DosLines(list);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (MatchesBadNumberLine(lines[i], chosen)) return i + 1;
  }
  return 0;
}

class Run {
 public:
  // `blockSize` 0 reads the files in the program's own blocks; a few bytes put block
  // edges all through a small file.
  Run(FakeMachine& m, const std::string& chosen, bool local, size_t blockSize) : p(m.machine) {
    if (blockSize != 0) p.number.readBlock = FileBlock(blockSize);
    CallerSpec caller;
    caller.baud = local ? 0 : 2400;
    p.record = RecordOf(ExitInfoBytes(caller));
    Settings& s = p.settings;
    s.USERDIR = kDirectory;
    s.userDirOn = true;
    s.BADNUMBER = kBadNumbers;
    s.badNumberOn = true;
    s.LOGPATH = "rg.log";
    s.loggingOn = true;
    m.fossil.isOpen = true;
    p.port.Open();
    p.number.chosenNumber = chosen;
    p.number.dialNumber = chosen;
  }

  // The exit code of `step`, or -1 when the run goes on.
  template <typename Step>
  int CodeOf(Step step) {
    try {
      step(p.io, p.number);
    } catch (const RunEnded& end) {
      return end.code;
    }
    return -1;
  }

  Program p;
};

}  // namespace
}  // namespace ringstay

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ringstay;
  fuzz::Bytes input(data, size);
  const uint8_t options = input.Take();
  std::string chosen;
  for (char ch : input.Take(1 + input.Take() % 15))
    chosen += static_cast<char>('0' + static_cast<uint8_t>(ch) % 10);
  const size_t directorySize = input.Take() | (input.Take() << 8);
  const std::string directory = input.Take(directorySize);
  const std::string list = input.Rest();
  const bool directoryThere = options & 1;
  const bool listThere = options & 2;
  const bool local = options & 4;
  const size_t kBlockSizes[] = {0, 1, 2, 3, 7, 16, 61, 64};
  const size_t blockSize = kBlockSizes[(options >> 3) & 7];

  for (const LineScan scan : {LineScan::kBaseline, LineScan::kPopcount, LineScan::kWide,
                              LineScan::kWidest}) {
    if (!ProcessorRuns(scan)) continue;
    const LineSearch search = SearchLinesBy(scan, list, chosen, true);
    FUZZ_CHECK((search.found ? search.line : 0) == RefusingLine(list, chosen));
  }
  for (const RecordScan scan : {RecordScan::kBaseline, RecordScan::kWide}) {
    if (ProcessorRuns(scan)) {
      FUZZ_CHECK(AnyRecordHoldsBy(scan, directory, chosen) == DirectoryHolds(directory, chosen));
    }
  }

  FakeMachine m;
  if (directoryThere) m.WriteFile(kDirectory, directory);
  if (listThere) m.WriteFile(kBadNumbers, list);

  std::string entry;
  {
    Run run(m, chosen, local, blockSize);
    const bool duplicate = directoryThere && DirectoryHolds(directory, chosen);
    FUZZ_CHECK(run.CodeOf(CheckDirectory) == (duplicate ? 4 : -1));
    if (duplicate) return 0;
    const size_t refusing = listThere ? RefusingLine(list, chosen) : 0;
    FUZZ_CHECK(run.CodeOf(CheckBadNumbers) == (refusing != 0 ? 11 : -1));
    if (refusing != 0) {
      // The log names the line.
      const std::string line = fuzz::DosLines(list)[refusing - 1];
      const std::string note = BadNumberLineNote(kBadNumbers, refusing, line);
      FUZZ_CHECK(m.ReadFile("rg.log").find(note) != std::string::npos);
      return 0;
    }
    FUZZ_CHECK(m.HasFile(kDirectory) && m.HasFile(kBadNumbers));
    // The voice lockout's line, and the validated caller's record.
    AppendBadNumber(run.p.io, run.p.number);
    PrepareDirectoryEntry(run.p.io, run.p.number);
    // The commit records a remote caller's number only.
    if (!local) RecordNumber(run.p.io, run.p.number);
    ReleaseDirectory(run.p.number);
    entry = run.p.number.directoryEntry.Bytes();
  }
  const std::string before = directoryThere ? directory : "";
  const std::string after = m.ReadFile(kDirectory);
  if (local) {
    FUZZ_CHECK(after == before);
  } else {
    // The record after the last whole one, over a partial one.
    const size_t kept = before.size() / 60 * 60;
    FUZZ_CHECK(after.size() == kept + 60);
    FUZZ_CHECK(after.compare(0, kept, before, 0, kept) == 0);
    FUZZ_CHECK(after.compare(kept, 60, entry) == 0);
  }

  // The directory's phone field holds twelve characters: a longer number is kept cut.
  if (chosen.size() <= 12) {
    Run again(m, chosen, local, blockSize);
    FUZZ_CHECK(again.CodeOf(CheckDirectory) == (local ? -1 : 4));
  }
  Run again(m, chosen, local, blockSize);
  FUZZ_CHECK(again.CodeOf(CheckBadNumbers) == 11);
  return 0;
}
