// The headless mirror: standard output gets the local screen a line at a time.
#include "platform/terminal/headless_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

namespace ringstay {
namespace {

class HeadlessMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(ends_, O_NONBLOCK | O_CLOEXEC), 0);
    mirror = std::make_unique<HeadlessMirror>(screen, ends_[1]);
  }
  void TearDown() override {
    mirror.reset();
    ::close(ends_[0]);
    ::close(ends_[1]);
  }

  void Show(const std::string& text) {
    for (char ch : text) screen.TeletypeWrite(static_cast<uint8_t>(ch));
  }
  // What standard output has been given so far.
  std::string Written() {
    std::string got;
    char chunk[8192];
    ssize_t n;
    while ((n = ::read(ends_[0], chunk, sizeof chunk)) > 0)
      got.append(chunk, static_cast<size_t>(n));
    return got;
  }

  Screen screen;
  std::unique_ptr<HeadlessMirror> mirror;

 private:
  int ends_[2] = {-1, -1};
};

TEST_F(HeadlessMirrorTest, ALineGoesOutWhenItEnds) {
  Show("Hello \xFE");
  EXPECT_EQ(Written(), "");
  Show("\r\nNext");
  EXPECT_EQ(Written(), "Hello \xE2\x96\xA0\r\n");  // the glyph as UTF-8
}

TEST_F(HeadlessMirrorTest, APartLineGoesOutOnFlushAndWhenTheMirrorGoes) {
  Show("Option: ");
  mirror->Flush();
  EXPECT_EQ(Written(), "Option: ");
  Show("bye");
  mirror.reset();
  EXPECT_EQ(Written(), "bye");
  Show("after");  // the screen no longer reaches the mirror that has gone
  EXPECT_EQ(Written(), "");
}

TEST_F(HeadlessMirrorTest, ALineThatNeverEndsStillGoesOutInPieces) {
  Show(std::string(10000, 'x'));
  EXPECT_GE(Written().size(), 8000u);
}

}  // namespace
}  // namespace ringstay
