// The fast bad-number search against the plain rule: cut the lines, test each. Files are
// also read through blocks of a few bytes, so that lines, CR LF pairs and Ctrl-Z marks
// fall on every block edge.
#include "record/bad_number_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"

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

// Every way of searching this processor can run: each must agree with the plain rule.
std::vector<LineScan> RunnableScans() {
  std::vector<LineScan> scans;
  for (const LineScan scan : {LineScan::kBaseline, LineScan::kPopcount, LineScan::kWide,
                                LineScan::kWidest}) {
    if (ProcessorRuns(scan)) scans.push_back(scan);
  }
  return scans;
}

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
    EXPECT_EQ(c.line, PlainSearch(c.lines, "5551234567"));
    EXPECT_EQ(c.line, LineFound(SearchLines(c.lines, "5551234567", true)));
    // The same after a stretch of lines that cannot match, where the vector test runs.
    std::string after;
    while (after.size() < 200) after += "6000000000\r\n";
    for (const LineScan scan : RunnableScans()) {
      SCOPED_TRACE(static_cast<int>(scan));
      EXPECT_EQ(c.line, LineFound(SearchLinesBy(scan, c.lines, "5551234567", true)));
      EXPECT_EQ(c.line == 0 ? 0 : c.line + 17,
                LineFound(SearchLinesBy(scan, after + c.lines, "5551234567", true)));
    }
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
    EXPECT_NE(0u, PlainSearch(lines, "5551234567"));
    for (const LineScan scan : RunnableScans()) {
      EXPECT_EQ(PlainSearch(lines, "5551234567"),
                LineFound(SearchLinesBy(scan, lines, "5551234567", true)));
    }
  }
}

TEST(SearchLines, ChangedBytesAtEveryPlaceOfTheChunks) {
  // A list of CR LF lines, which the vector test passes whole, with one or two bytes
  // changed: a lone CR or LF, a Ctrl-Z, or a digit that makes a line end in the number
  // falls at every place of a chunk, and on the bytes before the chunks the test reads
  // right after one that it left to be searched byte by byte. A first line of 10 to 21
  // digits puts the line ends at every place of the chunks' edges.
  const std::string kNumbersHere[] = {"5551234567", "7", ""};
  const auto check = [&](const std::string& changed) {
    for (const std::string& number : kNumbersHere) {
      const uint64_t expected = PlainSearch(changed, number);
      for (const LineScan scan : RunnableScans()) {
        const LineSearch search = SearchLinesBy(scan, changed, number, true);
        if (LineFound(search) != expected) {
          ADD_FAILURE() << testing::PrintToString(changed) << " with " << number
                        << " by scan " << static_cast<int>(scan);
          return false;
        }
      }
    }
    return true;
  };
  for (size_t shift = 0; shift < 12; ++shift) {
    std::string list(shift, '9');
    while (list.size() < 260) list += "6000000000\r\n";
    for (size_t first = 0; first < list.size(); ++first) {
      for (const char ch : {'\r', '\n', '\x1a', '7'}) {
        std::string changed = list;
        changed[first] = ch;
        if (!check(changed)) return;
        if (shift % 4 != 0 || first < 50 || first >= 140 || ch == '\x1a') continue;
        for (size_t second = first + 1; second < first + 70; ++second) {
          for (const char next : {'\r', '\n', '6', '7'}) {
            std::string twice = changed;
            twice[second] = next;
            if (!check(twice)) return;
          }
        }
      }
    }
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

// The last ones have a second-last character that no line end can be told from by its
// low four bits, or that is not ASCII.
const std::string kNumbers[] = {"4567", "7", "67", "", "44567", "5551234567", "4:7", "5\xb7" "7"};

TEST(SearchLines, AgreesWithThePlainRuleOnRandomText) {
  std::mt19937 random(20260305);
  for (int round = 0; round < 20000; ++round) {
    const std::string lines = RandomText(random, 320, true);
    for (const std::string& number : kNumbers) {
      const uint64_t expected = PlainSearch(lines, number);
      for (const LineScan scan : RunnableScans()) {
        if (LineFound(SearchLinesBy(scan, lines, number, true)) != expected) {
          FAIL() << testing::PrintToString(lines) << " with " << number << " by scan "
                 << static_cast<int>(scan);
        }
      }
    }
  }
}

// Lists of the kind sysops keep: numbers of eight to twelve digits, one a line, and now
// and then a line that matters (an empty one, an ending of the number, a single digit, a
// Ctrl-Z) among many that do not; the lines end as DOS, Unix or old Macs end them. The
// long stretches that cannot match are the ones the vector test passes over, and the
// lines that matter fall at every place in its chunks.
std::string RandomList(std::mt19937& random, size_t lines) {
  const char* const kEnds[] = {"\r\n", "\n", "\r"};
  const char* const kRare[] = {"", "4567", "7", "67", "1234567", "5551234567", "\x1a"};
  const std::string usual = kEnds[random() % 3];
  std::string list;
  for (size_t i = 0; i < lines; ++i) {
    if (random() % 64 == 0) {
      list += kRare[random() % std::size(kRare)];
    } else {
      for (size_t digits = 8 + random() % 5; digits > 0; --digits) list += "0123456789"[random() % 10];
    }
    list += random() % 32 == 0 ? kEnds[random() % 3] : usual;
  }
  return list;
}

TEST(SearchLines, AgreesWithThePlainRuleOnLongLists) {
  std::mt19937 random(19910307);
  std::string held;
  for (int round = 0; round < 3000; ++round) {
    const std::string list = RandomList(random, 20 + random() % 400);
    // At every place of a 64-byte line of memory: where the chunks start may hang on it.
    held.assign(static_cast<size_t>(round % 64), ' ');
    held += list;
    const std::string_view text = std::string_view(held).substr(static_cast<size_t>(round % 64));
    for (const std::string& number : kNumbers) {
      const uint64_t expected = PlainSearch(list, number);
      for (const LineScan scan : RunnableScans()) {
        const LineSearch search = SearchLinesBy(scan, text, number, true);
        if (LineFound(search) != expected) {
          FAIL() << testing::PrintToString(list) << " with " << number << " by scan "
                 << static_cast<int>(scan);
        }
      }
    }
  }
}

TEST(SearchLines, CountsLinesThatAllEndInTheSameVectorLane) {
  // Lines of 16, 32 or 64 bytes end at the same place of every chunk, where the count of
  // line ends held in one byte of a vector grows fastest.
  for (const size_t width : {16, 32, 64}) {
    std::string list;
    for (int i = 0; i < 2000; ++i) list += std::string(width - 2, '9') + "\r\n";
    list += "4567\r\n";
    for (const LineScan scan : RunnableScans()) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", scan " << static_cast<int>(scan));
      EXPECT_EQ(2001u, LineFound(SearchLinesBy(scan, list, "5551234567", true)));
      EXPECT_EQ(2001u, SearchLinesBy(scan, list, "0000", true).lineEnds);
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
    EXPECT_TRUE(reader.Open(DosFiles(), path_).ok());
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

TEST(SearchBadNumberFile, LongListsAcrossBlockEdges) {
  // Blocks long enough for the vector test: the lines it counts number the match in a
  // later block.
  std::mt19937 random(1993);
  for (const size_t blockSize : {130, 1000, 4096}) {
    FileBlock block(blockSize);
    for (int round = 0; round < 100; ++round) {
      const std::string text = RandomList(random, 100 + random() % 800);
      const ListFile list(text);
      for (const std::string& number : kNumbers) {
        SCOPED_TRACE(testing::Message() << "block " << blockSize << ", round " << round
                                        << ", number " << number);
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
