// What the number-file checks cost a run: the duplicate check, the bad-number check and
// the directory append on files of 1 and 10 million entries, and the fixed cost of a
// check on a small directory. A run does each once, in a process just started, so each
// sample is a fresh process doing it once. The check's own time is set beside a read loop
// of the same file (one pass of aligned 128 KiB read() calls, timed inside a process of
// its own started the same way, so that neither figure holds a process start) and beside
// `cat` of the file, started the same way (no shell). Every check is measured warm, the
// file in the page cache, and cold, the file dropped from it before each sample; the
// samples of a figure, warm and cold, check, read loop and cat, take turns, so that the
// machine's moods fall on all alike. The table gives the goals, which are for a quiet
// machine and medians of at least 9 samples. A benchmark, not a test: it asserts nothing,
// and its exit status only says whether the goals were met.
//
//   ringstay_bench [--runs N] [--data DIR] [--no-10m]
//
// The files are made in DIR (by default bench-data beside this program, in the build
// tree) and kept for the next run. The table's last row, a whole validated run through
// the binary, is the figure bench/validated_run.py last left in DIR.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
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
#include "fixtures/scenario.h"
#include "io/run_end.h"
#include "phone/number_files.h"
#include "record/bad_number_list.h"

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

// The read loop: one pass of aligned reads of the program's block size over the whole
// file, what reading it costs at the least.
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

// Drops the file from the page cache (no root needed: the pages are the caller's to
// give up once written back) and returns the share of its pages still cached after.
double DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  double cached = 1;
  const uint64_t size = SizeOf(path);
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  void* const map = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map != MAP_FAILED) {
    std::vector<unsigned char> pages((size + page - 1) / page);
    if (::mincore(map, size, pages.data()) == 0) {
      const auto resident = std::count_if(pages.begin(), pages.end(),
                                          [](unsigned char p) { return (p & 1) != 0; });
      cached = static_cast<double>(resident) / static_cast<double>(pages.size());
    }
    ::munmap(map, size);
  }
  ::close(fd);
  return cached;
}

constexpr int kFewestJudged = 9;

struct Figure {
  std::string name;
  std::string kind;  // what a sample does: directory, append or badnumber
  std::string path;
  double readGoal;   // the largest ratio to the read loop allowed; 0 for none
  double msGoal;     // the most milliseconds allowed, warm; 0 for none
  bool cold;         // measured cold too (the append is not a check: it reads little)
};

// A figure's samples in one state of the page cache.
struct Samples {
  std::vector<double> check, read, cat, vsRead, vsCat;
};

// One sample each of the check, the read loop and cat; `cached` gets the largest share of
// the file left in the cache by a drop. False when one failed.
bool SampleOnce(const Figure& figure, bool cold, Samples& s, double& cached) {
  const uint64_t size = SizeOf(figure.path);
  // A page read a second time after it came into the cache is moved to the kernel's list
  // of pages in use, which costs the read that does it: after the cold samples that
  // would be the check's, and not the read loop's.
  if (!cold) AlignedRead(figure.path);
  const auto drop = [&] {
    if (cold) cached = std::max(cached, DropFromCache(figure.path));
  };
  drop();
  const double c = ChildSample(figure.kind, figure.path);
  if (figure.kind == "append") ::truncate(figure.path.c_str(), static_cast<off_t>(size));
  drop();
  const double r = ChildSample("read", figure.path);
  drop();
  const double k = Spawned({"cat", figure.path}, nullptr);
  if (c < 0 || r < 0 || k < 0) return false;
  s.check.push_back(c);
  s.read.push_back(r);
  s.cat.push_back(k);
  s.vsRead.push_back(c / r);
  s.vsCat.push_back(c / k);
  return true;
}

// Prints the row and returns whether its goals were met.
bool PrintRow(const Figure& figure, bool cold, const Samples& s, int runs) {
  const Spread vsRead = SpreadOf(s.vsRead);
  const Spread ms = SpreadOf(s.check);
  std::string goal = "(no goal)";
  bool met = true;
  char text[48];
  if (figure.readGoal != 0) {
    std::snprintf(text, sizeof text, "<= %.1fx read loop", figure.readGoal);
    goal = text;
    met = vsRead.median <= figure.readGoal;
  } else if (figure.msGoal != 0 && !cold) {
    std::snprintf(text, sizeof text, "< %.1f ms", figure.msGoal);
    goal = text;
    met = ms.median < figure.msGoal;
  }
  const bool judged = goal != "(no goal)" && runs >= kFewestJudged;
  const char* verdict = goal == "(no goal)" ? "" : !judged ? "not judged: too few samples"
                                               : met       ? "met"
                                                           : "MISSED";
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", figure.name.c_str(),
              cold ? "cold" : "warm", Shown(ms).c_str(), Shown(SpreadOf(s.read)).c_str(),
              Shown(SpreadOf(s.cat)).c_str(), Shown(vsRead).c_str(),
              Shown(SpreadOf(s.vsCat)).c_str(), goal.c_str(), verdict);
  std::fflush(stdout);
  return !judged || met;
}

// A figure's samples, cold and warm in turn; false when a goal was missed or a sample
// failed.
bool Measure(const Figure& figure, int runs, double& cached) {
  Samples warm, cold;
  for (int i = 0; i < runs; ++i) {
    if ((figure.cold && !SampleOnce(figure, true, cold, cached)) ||
        !SampleOnce(figure, false, warm, cached)) {
      std::printf("| %s | a sample failed | | | | | | | |\n", figure.name.c_str());
      return false;
    }
  }
  bool met = PrintRow(figure, false, warm, runs);
  if (figure.cold) met = PrintRow(figure, true, cold, runs) && met;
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
    std::printf("| %s | | not measured: run bench/validated_run.py | | | | | < %.2f s | |\n",
                kFigure, kGoalSeconds);
    return true;
  }
  const bool met = median < kGoalSeconds;
  std::printf(
      "| %s | | %.3f s (%.3f-%.3f), %d runs of bench/validated_run.py, %s | | | | | < %.2f s | %s "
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
  const std::string users1m = DirectoryFile(data, 1000000);
  std::vector<Figure> figures = {
      {"duplicate check, 1M records (60 MB)", "directory", users1m, 1.3, 0, true},
      {"bad-number check, 1M lines (12 MB)", "badnumber", BadNumberFile(data, 1000000), 2.0, 0,
       true},
      {"directory append after a validation, 1M records", "append", users1m, 0, 1.0, false},
      {"fixed cost of a check on a 1k-record directory", "directory", DirectoryFile(data, 1000),
       0, 0.3, true},
  };
  if (tenMillion) {
    const std::string users10m = DirectoryFile(data, 10000000);
    figures.insert(figures.begin() + 1, {"duplicate check, 10M records (600 MB)", "directory",
                                         users10m, 1.3, 0, true});
    figures.insert(figures.begin() + 3, {"bad-number check, 10M lines (120 MB)", "badnumber",
                                         BadNumberFile(data, 10000000), 2.0, 0, true});
    figures.insert(figures.begin() + 5, {"directory append after a validation, 10M records",
                                         "append", users10m, 0, 0, false});
  }
  // Into the page cache first: a warm figure is of a file that a run finds cached.
  for (const Figure& figure : figures) Spawned({"cat", figure.path}, nullptr);

  std::printf(
      "\n%d samples each, every one a fresh process; median (lowest-highest). warm: the file "
      "in the page cache; cold: dropped from it before each sample%s\n\n",
      runs, runs < kFewestJudged ? "; goals are judged on 9 samples or more" : "");
  std::printf(
      "| figure | cache | check ms | read loop ms | cat ms | check / read loop | check / cat "
      "| goal | |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  bool all = true;
  double cached = 0;
  for (const Figure& figure : figures) all = Measure(figure, runs, cached) && all;
  all = PrintValidatedRun(data) && all;
  std::printf("\ncold samples: at most %.1f%% of a file's pages were still cached after its drop\n",
              100 * cached);
  return all ? 0 : 1;
}

}  // namespace
}  // namespace ringstay

int main(int argc, char** argv) { return ringstay::Main(argc, argv); }
