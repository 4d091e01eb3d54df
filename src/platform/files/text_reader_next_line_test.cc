// TextReader's lines one at a time, against a real file in a temporary folder.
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

class NextLineTest : public ::testing::Test {
 protected:
  NextLineTest() {
    std::string folder = (std::filesystem::temp_directory_path() / "ringstay-line-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) folder_ = folder;
    path_ = folder_ / "lines.txt";
  }
  ~NextLineTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::vector<std::string> Lines(const std::string& content) {
    std::ofstream(path_, std::ios::binary) << content;
    TextReader reader;
    EXPECT_TRUE(reader.Open(DosFiles(), path_.string()).ok());
    std::vector<std::string> lines;
    std::string line;
    while (reader.NextLine(line)) lines.push_back(line);
    EXPECT_TRUE(reader.status().ok());
    return lines;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};

TEST_F(NextLineTest, EveryLineEndEndsALineAndOnlyOne) {
  const struct {
    const char* content;
    std::vector<std::string> expected;
  } kCases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      // The file's last byte a CR: it ends the line, it is not part of it.
      {"SYSOPNAME Sysop\r", {"SYSOPNAME Sysop"}},
      {"a\rb\r", {"a", "b"}},
      {"\r", {""}},
      {"a\r\032b", {"a"}},  // a Ctrl-Z ends the file
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.content)));
    EXPECT_EQ(row.expected, Lines(row.content));
  }
}

TEST_F(NextLineTest, CrAtTheEndOfABlockStillPairsWithItsLf) {
  // The first read takes 64 KiB: the CR of a CR LF on its last byte, and a last line
  // that ends in a CR at the end of the file.
  std::string content(65535, 'x');
  content += "\r\nlast\r";
  const std::vector<std::string> lines = Lines(content);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(65535u, lines[0].size());
  EXPECT_EQ("last", lines[1]);
}

// A line as a short text: a long run of one byte as "x*65536".
std::string Described(const std::string& line) {
  if (line.size() > 16 && line.find_first_not_of(line[0]) == std::string::npos) {
    return line.substr(0, 1) + "*" + std::to_string(line.size());
  }
  return line;
}

TEST_F(NextLineTest, LongLineIsCutAndTheRestOfItDropped) {
  const std::string x = "x*" + std::to_string(kLongestTextLine);
  const struct {
    std::string content;
    std::vector<std::string> expected;
  } kCases[] = {
      {std::string(kLongestTextLine, 'x') + "\r\nb", {x, "b"}},
      {std::string(kLongestTextLine + 1, 'x') + "\r\nb", {x, "b"}},
      {std::string(2 << 20, 'x') + "\nnext", {x, "next"}},  // 2 MiB
      {std::string(2 << 20, 'x'), {x}},
      {"a\n" + std::string(2 << 20, 'x') + "\r\032tail", {"a", x}},
      // The CR of a cut line's CR LF on the last byte of a block still pairs with its LF.
      {std::string(2 * kLongestTextLine - 1, 'x') + "\r\nb", {x, "b"}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.content.size());
    std::vector<std::string> described;
    for (const std::string& line : Lines(row.content)) described.push_back(Described(line));
    EXPECT_EQ(row.expected, described);
  }
}

}  // namespace
}  // namespace ringstay
