// The fast bad-number search against the plain rule: cut the lines, test each. Files are
// also read through blocks of a few bytes, so that lines, CR LF pairs and Ctrl-Z marks
// fall on every block edge.
#include "phone/bad_number_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ringstay {
namespace {

// The rule as written: the text ends at a Ctrl-Z; every line, cut at CR, LF or CR LF, is
// tested; the number of the first that is an ending of the number, or 0.
uint64_t PlainSearch(const std::string& text, const std::string& number) {
  const std::string lines = text.substr(0, text.find('\x1a'));
  std::vector<std::string> cut;
  std::string line;
  for (size_t i = 0; i < lines.size(); ++i) {
    const char ch = lines[i];
    if (ch != '\r' && ch != '\n') {
      line += ch;
      continue;
    }
    if (ch == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n') ++i;
    cut.push_back(line);
    line.clear();
  }
  if (!line.empty()) cut.push_back(line);
  for (size_t i = 0; i < cut.size(); ++i) {
    const std::string& each = cut[i];
    if (each.size() <= number.size() &&
        number.compare(number.size() - each.size(), each.size(), each) == 0) {
      return i + 1;
    }
  }
  return 0;
}

uint64_t LineFound(const LineSearch& search) { return search.found ? search.line : 0; }

TEST(SearchLines, Cases) {
  const struct {
    const char* lines;
    uint64_t line;  // the first matching line, 0 for none
  } kCases[] = {
      {"", 0},
      {"4567", 1},
      {"4567\r\n", 1},
      {"9999\r\n4567", 2},
      {"14567\r\n", 0},  // an ending of another number
      {"1234\r\n5678\r\n", 0},
      {"\r\n", 1},  // an empty line
      {"9999\r\n\r\n9999\r\n", 2},
      {"9999\n\n", 2},
      {"9999\r\r", 2},
      {"9999\n\r", 2},
      {"9999\r\n9999\r\n", 0},  // CR LF is one line end, not an empty line
      {"999912345674567\r\n", 0},
      {"12\r4567\r\n", 2},  // a lone CR ends a line
      {"45-67\r\n", 0},
      {"5551234567\r\n", 1},
      {"05551234567\r\n", 0},
      {"%%% Ringstay 1.28R  -  Bad Number Control File %%%\r\n", 0},
      {"9999\r\n\x1a"
       "4567\r\n",
       0},  // nothing after a Ctrl-Z
      {"9999\r\n4567\x1a", 2},  // a line ended by the Ctrl-Z
      {"9999\r\n\x1a\r\n", 0},  // no empty line after the mark
      {"\x1a", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.lines)));
    EXPECT_EQ(c.line, LineFound(SearchLines(c.lines, "5551234567", true)));
    EXPECT_EQ(c.line, PlainSearch(c.lines, "5551234567"));
  }
}

TEST(SearchLines, LongerTextsAcrossVectorChunks) {
  // Lines that end on either side of a 64-byte edge, and a CR LF split by it.
  std::string text;
  while (text.size() < 63) text += "9999\r\n";
  text.resize(63, '9');
  const std::string cases[] = {text + "\r\n4567\r\n", text.substr(0, 59) + "4567\r\n",
                               text.substr(0, 62) + "\r\n\r\n"};
  for (const std::string& lines : cases) {
    SCOPED_TRACE(testing::PrintToString(lines));
    EXPECT_EQ(PlainSearch(lines, "5551234567"), LineFound(SearchLines(lines, "5551234567", true)));
    EXPECT_NE(0u, PlainSearch(lines, "5551234567"));
  }
}

// Few distinct bytes, so that line ends, the number's digits, a Ctrl-Z and the neighbours
// of CR and LF (form feed, vertical tab) meet at every position.
std::string RandomText(std::mt19937& random, size_t longest, bool ctrlZ) {
  const std::string alphabet = ctrlZ ? "4567\r\n\r\n\x0b\x0cx\x1a" : "4567\r\n\r\n\x0b\x0cx";
  std::string text(random() % longest, ' ');
  for (char& ch : text) {
    ch = alphabet[random() % alphabet.size()];
    // Rare marks, so that most texts run on past several block edges.
    if (ch == '\x1a' && random() % 8 != 0) ch = 'x';
  }
  return text;
}

const std::string kNumbers[] = {"4567", "7", "67", "", "44567", "5551234567"};

TEST(SearchLines, AgreesWithThePlainRuleOnRandomText) {
  std::mt19937 random(20260305);
  for (int round = 0; round < 20000; ++round) {
    const std::string lines = RandomText(random, 200, true);
    for (const std::string& number : kNumbers) {
      const uint64_t expected = PlainSearch(lines, number);
      if (LineFound(SearchLines(lines, number, true)) != expected ||
          LineFound(SearchLinesNarrow(lines, number, true)) != expected) {
        FAIL() << testing::PrintToString(lines) << " with " << number;
      }
    }
  }
}

class ListFile {
 public:
  explicit ListFile(const std::string& content)
      : path_(testing::TempDir() + "/bad_number_scan_" + std::to_string(::getpid()) + ".txt") {
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~ListFile() { std::remove(path_.c_str()); }
  uint64_t Search(FileBlock& block, const std::string& number) const {
    BlockReader reader;
    EXPECT_TRUE(reader.Open(path_).ok());
    LineSearch result;
    EXPECT_TRUE(SearchBadNumberFile(reader, block, number, result).ok());
    if (result.found) {
      EXPECT_EQ(number.substr(number.size() - result.lineLength), MatchedLine(result.line));
    }
    return LineFound(result);
  }

 private:
  std::string MatchedLine(uint64_t line) const {
    std::ifstream in(path_, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string current;
    uint64_t at = 1;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] != '\r' && all[i] != '\n' && all[i] != '\x1a') {
        if (at == line) current += all[i];
        continue;
      }
      if (all[i] == '\x1a') break;
      if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      if (at++ == line) break;
    }
    return current;
  }
  std::string path_;
};

TEST(SearchBadNumberFile, AgreesWithThePlainRuleAcrossBlockEdges) {
  std::mt19937 random(1991);
  for (const size_t blockSize : {1, 2, 3, 7, 13, 64}) {
    FileBlock block(blockSize);
    for (int round = 0; round < 400; ++round) {
      const ListFile list(RandomText(random, 300, true));
      for (const std::string& number : kNumbers) {
        SCOPED_TRACE(testing::Message() << "block " << blockSize << ", round " << round
                                        << ", number " << number);
        std::ifstream in(testing::TempDir() + "/bad_number_scan_" + std::to_string(::getpid()) +
                         ".txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ASSERT_EQ(PlainSearch(text, number), list.Search(block, number))
            << testing::PrintToString(text);
      }
    }
  }
}

TEST(SearchBadNumberFile, LinesLongerThanABlock) {
  // A long line whose end is the number must not match, wherever the blocks cut it; the
  // line after it still counts, with its right number.
  FileBlock block(16);
  const ListFile longLine(std::string(100, '5') + "1234567\r\n" + "4567\r\n");
  EXPECT_EQ(2u, longLine.Search(block, "5551234567"));
  const ListFile cutCrLf(std::string(15, '9') + "\r\n" + "4567\r\n");  // CR at a block's end
  EXPECT_EQ(2u, cutCrLf.Search(block, "5551234567"));
}

}  // namespace
}  // namespace ringstay
