// What the number-file checks cost a run: the duplicate check, the bad-number check and
// the directory append on files of 1 and 10 million entries, and the fixed cost of a
// check on a small directory. A run does each once, in a process just started, so each
// sample is a fresh process doing it once. The check's own time is set beside the time
// an aligned read of the same file takes in such a process, and beside `cat` of the file
// started the same way (no shell); the table gives the goals. A benchmark, not a test:
// it asserts nothing, and its exit status only says whether the goals were met.
//
//   ringstay_bench [--runs N] [--data DIR] [--no-10m]
//
// The files are made in DIR (by default bench-data beside this program, in the build
// tree) and kept for the next run. The table's last row, a whole validated run through
// the binary, is the figure bench/validated_run.py last left in DIR.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fakes/fake_machine.h"
#include "fakes/scenario.h"
#include "io/run_end.h"
#include "phone/number_files.h"

extern char** environ;

namespace ringstay {
namespace {

constexpr char kListed[] = "5551234567";    // in the very last entry of every file
constexpr char kUnlisted[] = "5559999999";  // in none, for the append
constexpr char kSelf[] = "/proc/self/exe";

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

// Entries that match nothing: ten digits starting with 6, unlike either number.
std::string Filler(long i) { return std::to_string(6000000000L + i); }

std::string DirectoryRecord(const std::string& phone) {
  std::string record = Padded(phone, 12);
  record += static_cast<char>(8);
  record += Padded("Jane Doe", 35);
  record += "01-02-91";
  record += std::string("\x07\x00\x00\x00", 4);
  return record;
}

// Writes the file in pieces, so that ten million entries never sit in memory at once.
template <typename Entry>
void WriteEntries(const std::string& path, const std::string& first, long count, Entry entry) {
  std::ofstream out(path + ".new", std::ios::binary);
  out << first;
  std::string piece;
  for (long i = 0; i < count; ++i) {
    piece += i + 1 == count ? entry(kListed) : entry(Filler(i));
    if (piece.size() >= (1 << 22) || i + 1 == count) {
      out << piece;
      piece.clear();
    }
  }
  out.close();
  std::filesystem::rename(path + ".new", path);
}

uint64_t SizeOf(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

std::string BadNumberLine(const std::string& number) { return number + "\r\n"; }

std::string DirectoryFile(const std::string& data, long records) {
  const std::string path = data + "/users-" + std::to_string(records) + ".dat";
  if (SizeOf(path) != static_cast<uint64_t>(records) * 60) {
    std::printf("making %s\n", path.c_str());
    WriteEntries(path, "", records, DirectoryRecord);
  }
  return path;
}

std::string BadNumberFile(const std::string& data, long lines) {
  const std::string path = data + "/badnum-" + std::to_string(lines) + ".txt";
  const std::string header = BadNumberHeaderLine() + "\r\n";
  if (SizeOf(path) != header.size() + static_cast<uint64_t>(lines) * 12) {
    std::printf("making %s\n", path.c_str());
    WriteEntries(path, header, lines, BadNumberLine);
  }
  return path;
}

// --- one sample, in the child -----------------------------------------------

struct Run {
  explicit Run(const std::string& number) {
    p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
    p.number.chosenNumber = number;
    p.number.dialNumber = number;
    m.fossil.isOpen = true;
  }
  FakeMachine m;
  Program p{m.machine};
};

int CodeOf(void (*step)(Spine&, NumberChoice&), Program& p) {
  try {
    step(p.io, p.number);
  } catch (const RunEnded& end) {
    return end.code;
  }
  return -1;
}

// An aligned read of the whole file in blocks of the program's size: what reading costs.
double AlignedRead(const std::string& path) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  void* block = nullptr;
  if (::posix_memalign(&block, 4096, 128 * 1024) != 0) return -1;
  while (::read(fd, block, 128 * 1024) > 0) {
  }
  ::close(fd);
  const double ms = Milliseconds(Clock::now() - start);
  std::free(block);
  return ms;
}

// Prints the sample's milliseconds; a check that did not end as it must is an error.
int Sample(const std::string& kind, const std::string& path) {
  double ms = -1;
  if (kind == "read") {
    ms = AlignedRead(path);
  } else if (kind == "directory" || kind == "append") {
    Run run(kind == "append" ? kUnlisted : kListed);
    run.p.settings.USERDIR = path;
    run.p.settings.userDirOn = true;
    Clock::time_point start = Clock::now();
    const int code = CodeOf(CheckDirectory, run.p);
    if (code != (kind == "append" ? -1 : 4)) return 1;
    if (kind == "append") {
      PrepareDirectoryEntry(run.p.io, run.p.number);
      start = Clock::now();
      if (CodeOf(RecordNumber, run.p) != -1) return 1;
    }
    ms = Milliseconds(Clock::now() - start);
  } else if (kind == "badnumber") {
    Run run(kListed);
    run.p.settings.BADNUMBER = path;
    run.p.settings.badNumberOn = true;
    const auto start = Clock::now();
    if (CodeOf(CheckBadNumbers, run.p) != 11) return 1;
    ms = Milliseconds(Clock::now() - start);
  } else {
    return 2;
  }
  std::printf("%.6f\n", ms);
  return 0;
}

// --- the parent ----------------------------------------------------------------

// Runs `argv` with its output to `into` (or /dev/null) and returns its wall time in ms,
// spawn to exit; -1 when it failed.
double Spawned(const std::vector<std::string>& argv, std::string* into) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  char pattern[] = "/tmp/ringstay-bench-out-XXXXXX";
  const int out = into != nullptr ? ::mkstemp(pattern) : ::open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  int status = 0;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  const double ms = Milliseconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (into != nullptr) {
    std::ifstream in(pattern);
    std::getline(in, *into);
    ::unlink(pattern);
  }
  ::close(out);
  return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double ChildSample(const std::string& kind, const std::string& path) {
  std::string printed;
  if (Spawned({kSelf, "--sample", kind, path}, &printed) < 0) return -1;
  return std::atof(printed.c_str());
}

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

Spread SpreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return {};
  return {values[values.size() / 2], values.front(), values.back()};
}

std::string Shown(const Spread& s) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f (%.3f-%.3f)", s.median, s.low, s.high);
  return text;
}

struct Row {
  std::string figure;
  std::string kind;
  std::string path;
  double goal;  // the most allowed: a ratio to cat, or milliseconds; 0 for none
  bool goalIsRatio;
};

// Each sample's check, aligned read and cat, interleaved so that the machine's moods
// fall on all three alike.
bool Measure(const Row& row, int runs) {
  std::vector<double> check, read, cat, vsCat, vsRead;
  const uint64_t size = SizeOf(row.path);
  for (int i = 0; i < runs; ++i) {
    const double c = ChildSample(row.kind, row.path);
    if (row.kind == "append") ::truncate(row.path.c_str(), static_cast<off_t>(size));
    const double r = ChildSample("read", row.path);
    const double k = Spawned({"cat", row.path}, nullptr);
    if (c < 0 || r < 0 || k < 0) {
      std::printf("%s: a sample failed\n", row.figure.c_str());
      return false;
    }
    check.push_back(c);
    read.push_back(r);
    cat.push_back(k);
    vsCat.push_back(c / k);
    vsRead.push_back(c / r);
  }
  const Spread ratio = SpreadOf(vsCat);
  const Spread ms = SpreadOf(check);
  const double judged = row.goalIsRatio ? ratio.median : ms.median;
  const bool met = row.goal == 0 || judged <= row.goal;
  char goal[32] = "(no goal)";
  if (row.goal != 0) {
    std::snprintf(goal, sizeof goal, row.goalIsRatio ? "<= %.1fx cat" : "< %.1f ms", row.goal);
  }
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), Shown(ms).c_str(),
              Shown(SpreadOf(read)).c_str(), Shown(SpreadOf(cat)).c_str(), Shown(ratio).c_str(),
              Shown(SpreadOf(vsRead)).c_str(), goal,
              row.goal == 0 ? ""
              : met         ? "met"
                            : "MISSED");
  std::fflush(stdout);
  return met;
}

// The whole run is measured through the binary by bench/validated_run.py, which leaves
// its figure in the data folder; a figure not measured yet is named, not judged.
bool PrintValidatedRun(const std::string& data) {
  constexpr char kFigure[] = "a validated run's wall time beyond its designed pauses";
  constexpr double kGoalSeconds = 0.15;
  std::ifstream in(data + "/validated-run.txt");
  double median = -1, low = 0, high = 0;
  int runs = 0;
  std::string measured;
  for (std::string key; in >> key;) {
    if (key == "median") in >> median;
    if (key == "low") in >> low;
    if (key == "high") in >> high;
    if (key == "runs") in >> runs;
    if (key == "measured") std::getline(in >> std::ws, measured);
  }
  if (median < 0) {
    std::printf("| %s | not measured: run bench/validated_run.py | | | | | < %.2f s | |\n",
                kFigure, kGoalSeconds);
    return true;
  }
  const bool met = median < kGoalSeconds;
  std::printf(
      "| %s | %.3f s (%.3f-%.3f), %d runs of bench/validated_run.py, %s | | | | | < %.2f s | %s "
      "|\n",
      kFigure, median, low, high, runs, measured.c_str(), kGoalSeconds, met ? "met" : "MISSED");
  return met;
}

int Main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--sample") == 0) return Sample(argv[2], argv[3]);
  int runs = 11;
  bool tenMillion = true;
  std::string data =
      std::filesystem::path(std::filesystem::read_symlink(kSelf)).parent_path() / "bench-data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (arg == "--no-10m") {
      tenMillion = false;
    } else {
      std::fprintf(stderr, "usage: ringstay_bench [--runs N] [--data DIR] [--no-10m]\n");
      return 2;
    }
  }
  std::filesystem::create_directories(data);
  std::vector<Row> rows = {
      {"duplicate check, 1M-record directory (60 MB)", "directory", DirectoryFile(data, 1000000),
       1.3, true},
      {"bad-number check, 1M lines (12 MB)", "badnumber", BadNumberFile(data, 1000000), 1.5, true},
      {"directory append after a validation, 1M records", "append", DirectoryFile(data, 1000000),
       1.0, false},
      {"fixed cost of a check on a 1k-record directory", "directory", DirectoryFile(data, 1000),
       0.3, false},
  };
  if (tenMillion) {
    rows.insert(rows.begin() + 1, {"duplicate check, 10M records (600 MB)", "directory",
                                   DirectoryFile(data, 10000000), 1.5, true});
    rows.insert(rows.begin() + 3, {"bad-number check, 10M lines (120 MB)", "badnumber",
                                   BadNumberFile(data, 10000000), 0, true});
    rows.insert(rows.begin() + 5, {"directory append after a validation, 10M records", "append",
                                   DirectoryFile(data, 10000000), 0, false});
  }
  // Into the page cache first: every figure is of a file that a run finds cached.
  for (const Row& row : rows) Spawned({"cat", row.path}, nullptr);

  std::printf("\n%d samples each, every one a fresh process; median (lowest-highest)\n\n", runs);
  std::printf(
      "| figure | check ms | aligned read ms | cat ms | check / cat | check / read | goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  bool all = true;
  for (const Row& row : rows) all = Measure(row, runs) && all;
  all = PrintValidatedRun(data) && all;
  return all ? 0 : 1;
}

}  // namespace
}  // namespace ringstay

int main(int argc, char** argv) { return ringstay::Main(argc, argv); }
