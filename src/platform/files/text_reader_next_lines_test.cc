// TextReader's stretches of whole lines, against a real file in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/text_reader.h"

namespace ringstay {
namespace {

class NextLinesTest : public ::testing::Test {
 protected:
  NextLinesTest() {
    std::string folder =
        (std::filesystem::temp_directory_path() / "ringstay-lines-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) folder_ = folder;
    path_ = folder_ / "lines.txt";
  }
  ~NextLinesTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::vector<std::string> Stretches(const std::string& content) {
    std::ofstream(path_, std::ios::binary) << content;
    TextReader reader;
    EXPECT_TRUE(reader.Open(DosFiles(), path_.string()).ok());
    std::vector<std::string> stretches;
    std::string_view lines;
    while (reader.NextLines(lines)) stretches.emplace_back(lines);
    EXPECT_TRUE(reader.status().ok());
    return stretches;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(NextLinesTest, WholeLinesUpToTheCtrlZ) {
  EXPECT_TRUE(Stretches("").empty());
  // Only the last stretch may end without a line end: here the last line "d".
  const std::vector<std::string> stretches = Stretches("a\r\nb\nc\rd");
  ASSERT_EQ(2u, stretches.size());
  EXPECT_EQ("a\r\nb\nc\r", stretches[0]);
  EXPECT_EQ("d", stretches[1]);
  EXPECT_EQ(std::vector<std::string>{"a\r\n"}, Stretches("a\r\n\x1a"
                                                         "b\r\n"));
}

TEST_F(NextLinesTest, CrLfIsNeverSplitBetweenStretches) {
  // After the ten-byte first line, lines of 9 bytes + CR LF put a CR on the last byte
  // of the first 64 KiB read.
  std::string content = "abcdefghi\n";
  while (content.size() < 200000) content += "123456789\r\n";
  ASSERT_EQ('\r', content[65535]);
  const std::vector<std::string> stretches = Stretches(content);
  ASSERT_GT(stretches.size(), 1u);
  std::string joined;
  for (const std::string& stretch : stretches) {
    ASSERT_FALSE(stretch.empty());
    EXPECT_EQ('\n', stretch.back());
    joined += stretch;
  }
  EXPECT_EQ(content, joined);
}

TEST_F(NextLinesTest, LongLinesAreCutAsNextLineCutsThem) {
  const std::string cut(kLongestTextLine, 'x');
  const struct {
    std::string content;
    std::string expected;  // the stretches joined
  } kCases[] = {
      {std::string(150000, 'x'), cut},
      {std::string(150000, 'x') + "\r\nb\r\n", cut + "\r\nb\r\n"},
      {"a\r\n" + std::string(2 << 20, 'x') + "\nb", "a\r\n" + cut + "\nb"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content.size());
    std::string joined;
    for (const std::string& stretch : Stretches(c.content)) joined += stretch;
    EXPECT_EQ(joined.size(), c.expected.size());
    EXPECT_TRUE(joined == c.expected);
  }
}

}  // namespace
}  // namespace ringstay
