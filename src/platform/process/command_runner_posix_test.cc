// The real command runner against real programs.
#include "platform/process/command_runner_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace ringstay {
namespace {

struct Finished {
  bool ended = false;
  std::string output;
  CommandEnd end;
};

// Waits for the command; a command that never ends is given up on after many waits
// (a safety net for a broken runner, not a measure of time).
Finished WaitForEnd(PosixCommandRunner& runner) {
  Finished finished;
  for (int wait = 0; wait < 4000 && !finished.ended; ++wait) {
    finished.ended = runner.Wait(finished.output, finished.end);
  }
  return finished;
}

CommandSpec Shell(const std::string& script, std::vector<std::string> more = {}) {
  CommandSpec command;
  command.arguments = {"sh", "-c", script, "sh"};
  command.arguments.insert(command.arguments.end(), more.begin(), more.end());
  return command;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ringstay-run-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

TEST(PosixCommandRunner, ArgumentsReachTheProgramAsTheyAreWithItsEnvironmentAndFolder) {
  TemporaryFolder folder;
  ::setenv("RINGSTAY_TEST_KEPT", "kept", 1);
  ::setenv("RINGSTAY_TEST_REPLACED", "old", 1);
  CommandSpec command = Shell(
      "printf '%s|%s|%s|%s\\n' \"$1\" \"$RINGSTAY_TEST_KEPT\" \"$RINGSTAY_TEST_REPLACED\" "
      "\"$RINGSTAY_NEW\"; pwd; cat; echo to-stderr >&2; exit 3",
      {"a b; $(echo no) `x` *"});
  command.environment = {"RINGSTAY_TEST_REPLACED=new", "RINGSTAY_NEW=given"};
  command.folder = folder.path;
  PosixCommandRunner runner;
  ASSERT_EQ(runner.Start(command), "");
  const Finished finished = WaitForEnd(runner);
  ASSERT_TRUE(finished.ended);
  EXPECT_TRUE(finished.end.exited);
  EXPECT_EQ(finished.end.code, 3);
  // Standard input is /dev/null: `cat` ends at once and adds nothing.
  EXPECT_EQ(finished.output, "a b; $(echo no) `x` *|kept|new|given\n" +
                                 std::filesystem::canonical(folder.path).string() +
                                 "\nto-stderr\n");
  ::unsetenv("RINGSTAY_TEST_KEPT");
  ::unsetenv("RINGSTAY_TEST_REPLACED");
}

TEST(PosixCommandRunner, TheDoorsDescriptorsAreNotInherited) {
  const int held = ::open("/dev/null", O_RDONLY);  // without close-on-exec, as a line may be
  ASSERT_GE(held, 0);
  const int high = ::fcntl(held, F_DUPFD, 57);
  ASSERT_EQ(high, 57);
  PosixCommandRunner runner;
  ASSERT_EQ(runner.Start(Shell("ls /proc/self/fd")), "");
  const Finished finished = WaitForEnd(runner);
  ::close(held);
  ::close(high);
  ASSERT_TRUE(finished.ended);
  EXPECT_EQ(finished.output.find("57"), std::string::npos) << finished.output;
  EXPECT_NE(finished.output.find("2\n"), std::string::npos) << finished.output;
}

TEST(PosixCommandRunner, WhatCannotBeStartedSaysWhy) {
  TemporaryFolder folder;
  const std::string text = folder.path + "/notes.txt";
  std::ofstream(text) << "not a program\n";
  const struct {
    std::string program;
    std::string folder;
    std::string why;
  } cases[] = {
      {"no-such-program-of-ringstay", "", "no-such-program-of-ringstay: not found on PATH"},
      {"./no-such-file", "", "cannot start ./no-such-file: No such file or directory"},
      {text, "", "cannot start " + text + ": Permission denied"},
      {"sh", "/no/such/folder", "cannot change to the folder /no/such/folder: No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    CommandSpec command;
    command.arguments = {c.program};
    command.folder = c.folder;
    PosixCommandRunner runner;
    const std::string why = runner.Start(command);
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    std::string output;
    CommandEnd end;
    EXPECT_TRUE(runner.Wait(output, end)) << "nothing is left running";
  }
}

TEST(PosixCommandRunner, ASignalEndIsReported) {
  PosixCommandRunner runner;
  ASSERT_EQ(runner.Start(Shell("kill -TERM $$")), "");
  const Finished finished = WaitForEnd(runner);
  ASSERT_TRUE(finished.ended);
  EXPECT_FALSE(finished.end.exited);
  EXPECT_EQ(finished.end.signal, SIGTERM);
}

// A process that no longer runs: gone, or a zombie waiting for its new parent.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(PosixCommandRunner, StopEndsTheCommandAndWhatItStarted) {
  PosixCommandRunner runner;
  ASSERT_EQ(runner.Start(Shell("sleep 300 & echo $!; wait")), "");
  std::string output;
  CommandEnd end;
  for (int wait = 0; wait < 4000 && output.find('\n') == std::string::npos; ++wait) {
    ASSERT_FALSE(runner.Wait(output, end)) << "the command ended by itself";
  }
  const pid_t sleeper = static_cast<pid_t>(std::stol(output));
  ASSERT_GT(sleeper, 0);
  runner.Stop();
  bool gone = false;
  for (int look = 0; look < 2000 && !gone; ++look) {
    gone = Gone(sleeper);
    if (!gone) ::usleep(5000);
  }
  EXPECT_TRUE(gone) << "the command's own child still runs";
  EXPECT_TRUE(runner.Wait(output, end)) << "nothing is left running";
}

// The processes that carry `mark` in their environment: the command and whatever it
// started, wherever they went (a zombie has no environment left to read).
std::vector<pid_t> Marked(const std::string& mark) {
  const std::string entry = "RINGSTAY_TEST_MARK=" + mark;
  std::vector<pid_t> found;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(process.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environ, variable, '\0')) {
      if (variable == entry) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return found;
}

std::string NewMark() {
  static int made = 0;
  return std::to_string(::getpid()) + "-" + std::to_string(++made);
}

// `script` after a shell function `settled PID`, which returns once that process runs
// sleep: a process that leaves the group or session has left it by then.
CommandSpec Marked(const std::string& script, const std::string& mark) {
  CommandSpec command = Shell(
      "settled() { until grep -qa '^sleep' /proc/$1/cmdline 2>/dev/null; do sleep 0.01; "
      "done; }; " +
      script);
  command.environment = {"RINGSTAY_TEST_MARK=" + mark};
  return command;
}

TEST(PosixCommandRunner, NothingTheCommandStartedOutlivesIt) {
  const struct {
    const char* what;
    std::string script;
    bool stopped;  // Stop is called once it has said "started"
  } cases[] = {
      {"a sleep left in the background", "sleep 77 & echo started", false},
      {"a writer holding the output", "(while :; do echo tick; sleep 0.1; done) & echo started",
       false},
      {"a sleep in a session of its own", "setsid sleep 78 & settled $!; echo started", false},
      {"the same, stopped at its time limit",
       "setsid sleep 78 & settled $!; echo started; exec sleep 300", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mark = NewMark();
    PosixCommandRunner runner;
    ASSERT_EQ(runner.Start(Marked(c.script, mark)), "");
    std::string output;
    CommandEnd end;
    bool ended = false;
    for (int wait = 0; wait < 4000 && !ended && output.find("started") == std::string::npos;
         ++wait) {
      ended = runner.Wait(output, end);
    }
    ASSERT_NE(output.find("started"), std::string::npos) << output;
    if (c.stopped) {
      ASSERT_FALSE(ended);
      runner.Stop();
    } else {
      for (int wait = 0; wait < 4000 && !ended; ++wait) ended = runner.Wait(output, end);
      ASSERT_TRUE(ended) << "the command's own end was not reported";
      EXPECT_TRUE(end.exited);
      EXPECT_EQ(end.code, 0);
    }
    // Once the end is reported, the supervisor has reaped everything it ended.
    EXPECT_EQ(Marked(mark), std::vector<pid_t>{});
  }
}

TEST(PosixCommandRunner, ADoorKilledOutrightTakesTheCommandWithIt) {
  const std::string mark = NewMark();
  int told[2];
  ASSERT_EQ(::pipe(told), 0);
  const pid_t door = ::fork();
  ASSERT_GE(door, 0);
  if (door == 0) {
    PosixCommandRunner runner;
    if (!runner
             .Start(Marked(
                 "setsid sleep 78 & settled $!; sleep 77 & settled $!; echo started; wait", mark))
             .empty()) {
      ::_exit(1);
    }
    std::string output;
    CommandEnd end;
    while (output.find("started") == std::string::npos) {
      if (runner.Wait(output, end)) ::_exit(1);
    }
    (void)!::write(told[1], "s", 1);
    for (;;) ::pause();
  }
  ::close(told[1]);
  char started = 0;
  ASSERT_EQ(::read(told[0], &started, 1), 1) << "the command did not start";
  ::close(told[0]);
  // Every one of them runs: the shell and its two sleeps.
  EXPECT_EQ(Marked(mark).size(), 3u);
  ::kill(door, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(door, &status, 0), door);
  std::vector<pid_t> left = Marked(mark);
  for (int look = 0; look < 2000 && !left.empty(); ++look) {
    ::usleep(10000);
    left = Marked(mark);
  }
  EXPECT_EQ(left, std::vector<pid_t>{}) << "outlived the door";
}

TEST(PosixCommandRunner, ProgramsAreFoundOnThePath) {
  TemporaryFolder folder;
  const std::string program = folder.path + "/tool";
  std::ofstream(program) << "#!/bin/sh\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  std::ofstream(folder.path + "/notes") << "text\n";
  EXPECT_EQ(FindProgram("tool", "/nonexistent:" + folder.path), program);
  EXPECT_EQ(FindProgram("notes", folder.path), "") << "not executable";
  EXPECT_EQ(FindProgram("tool", "/nonexistent"), "");
  EXPECT_EQ(FindProgram("./tool", ""), "./tool") << "a name with a '/' is used as written";
}

TEST(PosixCommandRunner, TheInputIsTheProgramsStandardInputThenItsEnd) {
  // Larger than a pipe holds by default, so that the pipe must be made to take it whole.
  const std::string big(100000, 'x');
  for (const std::string& input : {std::string("123456 is your code"), big}) {
    CommandSpec command = Shell("wc -c; cat >/dev/null; echo ended");
    command.input = input;
    PosixCommandRunner runner;
    ASSERT_EQ(runner.Start(command), "");
    const Finished finished = WaitForEnd(runner);
    ASSERT_TRUE(finished.ended);
    EXPECT_EQ(finished.output, std::to_string(input.size()) + "\nended\n");
    EXPECT_TRUE(finished.end.exited);
    EXPECT_EQ(finished.end.code, 0);
  }
}

}  // namespace
}  // namespace ringstay
