// The real command runner against real programs.
#include "platform/command_runner_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ringstay {
namespace {

// Runs real programs through PosixCommandRunner and checks the output, the exit code or signal,
// and the message a failed start gives. A test that runs a command builds a CommandSpec, calls
// Start, where an empty string means success, and then polls Wait until it returns true. Output
// builds up in one string over those calls, because a command's text may arrive in pieces.
// FindProgram is tested on its own, without starting anything.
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
  // The last "sh" becomes the script's $0, so `more` starts at $1: with more = {"a"}, the script
  // sees "a" as $1. Without it the first extra argument would be lost to $0.
  command.arguments = {"sh", "-c", script, "sh"};
  command.arguments.insert(command.arguments.end(), more.begin(), more.end());
  return command;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ringstay-run-XXXXXX";
    // mkdtemp fills in the X's inside `pattern` itself, so it needs a writable buffer.
    path = ::mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

TEST(PosixCommandRunner, ArgumentsReachTheProgramAsTheyAreWithItsEnvironmentAndFolder) {
  TemporaryFolder folder;
  ::setenv("RINGSTAY_TEST_KEPT", "kept", 1);
  ::setenv("RINGSTAY_TEST_REPLACED", "old", 1);
  // The argument is full of shell syntax. It comes back unchanged only if no second shell reads it
  // on the way.
  CommandSpec command = Shell(
      "printf '%s|%s|%s|%s\\n' \"$1\" \"$RINGSTAY_TEST_KEPT\" \"$RINGSTAY_TEST_REPLACED\" "
      "\"$RINGSTAY_NEW\"; pwd; cat; echo to-stderr >&2; exit 3",
      {"a b; $(echo no) `x` *"});
  // One entry overrides a variable of this process (old becomes new) and one adds a variable; the
  // untouched one must still be inherited.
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
  // F_DUPFD takes the lowest free number from 57 up and leaves close-on-exec off, so the copy
  // would survive an exec unless the runner closes it.
  const int high = ::fcntl(held, F_DUPFD, 57);
  ASSERT_EQ(high, 57);
  PosixCommandRunner runner;
  ASSERT_EQ(runner.Start(Shell("ls /proc/self/fd")), "");
  const Finished finished = WaitForEnd(runner);
  ::close(held);
  ::close(high);
  ASSERT_TRUE(finished.ended);
  EXPECT_EQ(finished.output.find("57"), std::string::npos) << finished.output;
  // Shows that ls really listed descriptors; empty output would pass the check for 57 as well.
  EXPECT_NE(finished.output.find("2\n"), std::string::npos) << finished.output;
}

TEST(PosixCommandRunner, WhatCannotBeStartedSaysWhy) {
  TemporaryFolder folder;
  const std::string text = folder.path + "/notes.txt";
  std::ofstream(text) << "not a program\n";
  // The cases fail at different steps: the PATH search, the exec (file missing, then no execute
  // permission) and the change of folder.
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
    // rfind from position 0 matches only at the start, so `why` may be just the beginning of the
    // message.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    std::string output;
    CommandEnd end;
    EXPECT_TRUE(runner.Wait(output, end)) << "nothing is left running";
  }
}

TEST(PosixCommandRunner, ASignalEndIsReported) {
  PosixCommandRunner runner;
  // $$ is the shell's own process id, so the command itself dies by the signal instead of exiting
  // with a code.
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
  // The program name stands in parentheses and may itself hold a ')', so the last one counts. In
  // "123 (sleep) Z" it is at index 10 and the state letter at 12.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(PosixCommandRunner, StopEndsTheCommandAndWhatItStarted) {
  PosixCommandRunner runner;
  // The shell prints the id of its background sleep, then waits, so both processes are alive when
  // Stop is called.
  ASSERT_EQ(runner.Start(Shell("sleep 300 & echo $!; wait")), "");
  std::string output;
  CommandEnd end;
  // Polls until the newline is there, since a number read half-way would name another process.
  for (int wait = 0; wait < 4000 && output.find('\n') == std::string::npos; ++wait) {
    ASSERT_FALSE(runner.Wait(output, end)) << "the command ended by itself";
  }
  const pid_t sleeper = static_cast<pid_t>(std::stol(output));
  ASSERT_GT(sleeper, 0);
  runner.Stop();
  bool gone = false;
  // The sleeper is not this process's child and cannot be waited for, so /proc is polled: 2000
  // looks 5 ms apart, about 10 seconds, far less than the 300 it would sleep.
  for (int look = 0; look < 2000 && !gone; ++look) {
    gone = Gone(sleeper);
    if (!gone) ::usleep(5000);
  }
  EXPECT_TRUE(gone) << "the command's own child still runs";
  EXPECT_TRUE(runner.Wait(output, end)) << "nothing is left running";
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

}  // namespace
}  // namespace ringstay
