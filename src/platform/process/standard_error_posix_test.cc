// The reason once more on standard error: as UTF-8 lines that no byte can turn into a
// terminal's control, and never on the caller's line.
#include "platform/process/standard_error_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fakes/pty_pair.h"

namespace ringstay {
namespace {

std::string Drain(int fd) {
  std::string got;
  char chunk[512];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) got.append(chunk, static_cast<size_t>(n));
  return got;
}

TEST(ReportOnStandardError, EachLineNamesTheProgramAndKeepsItsGlyphs) {
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
  ReportOnStandardError(pipe[1], {"Could not open x - aborting run.", "a\x1b[2J\xfe\r"},
                        "/dev/ttyS0");
  ReportOnStandardError(pipe[1], {}, "/dev/ttyS0");
  ::close(pipe[1]);
  EXPECT_EQ(Drain(pipe[0]),
            "ringstay: Could not open x - aborting run.\n"
            "ringstay: a\u2190[2J\u25a0\u266a\n");
  ::close(pipe[0]);
}

TEST(ReportOnStandardError, NothingGoesToTheCallersLine) {
  PtyPair line;
  ASSERT_TRUE(line.ok());
  ReportOnStandardError(line.terminal, {"userdir.dat: open: Permission denied"}, line.path);
  EXPECT_EQ(line.TakeWaiting(), "");
  ReportOnStandardError(line.terminal, {"shown"}, "rfc2217://127.0.0.1:7000");
  EXPECT_NE(line.Take(15).find("shown"), std::string::npos) << "another line's terminal gets it";
}

}  // namespace
}  // namespace ringstay
