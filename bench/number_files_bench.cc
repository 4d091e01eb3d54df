// How long the directory and bad-number checks take on files of a million entries,
// with the caller's number in the very last one, beside the time `cat` needs merely to
// read the same file ("vs_cat": the check's time divided by cat's, in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_end.h"
#include "fakes/fake_machine.h"
#include "fakes/scenario.h"
#include "phone/number_files.h"

namespace ringstay {
namespace {

constexpr int kEntries = 1000000;
constexpr char kNumber[] = "5551234567";

using Clock = std::chrono::steady_clock;

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width - std::min(width, text.size()), ' ');
}

// Entries that match nothing: ten digits starting with 6, unlike the caller's number.
std::string Filler(int i) { return std::to_string(6000000000LL + i); }

std::string DirectoryRecord(const std::string& phone) {
  std::string record = Padded(phone, 12);
  record += static_cast<char>(8);
  record += Padded("Jane Doe", 35);
  record += "01-02-91";
  record += std::string("\x07\x00\x00\x00", 4);
  return record;
}

void WriteDirectory(const FakeMachine& m) {
  std::string content;
  content.reserve(static_cast<size_t>(kEntries) * 60);
  for (int i = 0; i < kEntries - 1; ++i) content += DirectoryRecord(Filler(i));
  content += DirectoryRecord(kNumber);
  m.WriteFile("users.dat", content);
}

void WriteBadNumbers(const FakeMachine& m) {
  std::string content = BadNumberHeaderLine() + "\r\n";
  for (int i = 0; i < kEntries - 1; ++i) content += Filler(i) + "\r\n";
  content += std::string(kNumber) + "\r\n";
  m.WriteFile("badnum.txt", content);
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The median of several runs of `cat FILE >/dev/null`, process start included.
double CatSeconds(const std::string& path) {
  std::vector<double> runs;
  const std::string command = "cat '" + path + "' >/dev/null";
  for (int i = 0; i < 9; ++i) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    runs.push_back(Seconds(Clock::now() - start));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

struct Fixture {
  Fixture() {
    p.record = RecordOf(ExitInfoBytes(CallerSpec{}));
    p.settings.USERDIR = "users.dat";
    p.settings.userDirOn = true;
    p.settings.BADNUMBER = "badnum.txt";
    p.settings.badNumberOn = true;
    p.chosenNumber = kNumber;
    p.dialNumber = kNumber;
    m.fossil.isOpen = true;
  }
  FakeMachine m;
  Program p{m.machine};
};

// Runs `check` once per iteration; it must end the run with `expectedCode`.
template <typename Check>
void RunCheck(benchmark::State& state, Fixture& f, const std::string& file, Check check,
              int expectedCode) {
  const double cat = CatSeconds(f.m.Path(file));
  std::vector<double> runs;
  for (auto _ : state) {
    f.m.fossil.sent.clear();
    const auto start = Clock::now();
    int code = -1;
    try {
      check(f.p);
    } catch (const RunEnded& end) {
      code = end.code;
    }
    runs.push_back(Seconds(Clock::now() - start));
    if (code != expectedCode) state.SkipWithError("the check did not find the number");
  }
  std::sort(runs.begin(), runs.end());
  state.counters["cat_ms"] = cat * 1000;
  state.counters["check_ms"] = runs[runs.size() / 2] * 1000;
  state.counters["vs_cat"] = cat > 0 ? runs[runs.size() / 2] / cat : 0;
}

void BM_DirectoryCheck(benchmark::State& state) {
  Fixture f;
  WriteDirectory(f.m);
  RunCheck(state, f, "users.dat", CheckDirectory, 4);
}

void BM_BadNumberCheck(benchmark::State& state) {
  Fixture f;
  WriteBadNumbers(f.m);
  RunCheck(state, f, "badnum.txt", CheckBadNumbers, 11);
}

BENCHMARK(BM_DirectoryCheck)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_BadNumberCheck)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace ringstay

BENCHMARK_MAIN();
