// The bad-number search over a large list, read through one block buffer and scanned in
// place: every byte is looked at once, in vector registers, and only the few places where
// a matching line could end are looked at closely.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/file_block.h"

namespace ringstay {

// What a search found. Lines are numbered from 1, a line end being CR, LF or CR LF.
struct LineSearch {
  bool found = false;
  uint64_t line = 0;        // with `found`: the number of the first matching line
  size_t lineLength = 0;    // with `found`: its length (it is the number's last characters)
  bool textEnded = false;   // a Ctrl-Z ended the text
  uint64_t lineEnds = 0;    // the line ends before the match, the Ctrl-Z or the end
};

// The ways the search can run, from the plainest: 16-byte vectors, which every x86-64
// processor has; the same with the processor's own instruction for counting bits, which
// the baseline does not promise; 32-byte vectors; 64-byte vectors compared into mask
// registers. They find the same lines.
enum class LineScan { kBaseline, kPopcount, kWide, kWidest };

// Whether this processor can run `scan`.
bool ProcessorRuns(LineScan scan);

// Searches `text` for a line that is an ending of `number` (an empty line is the ending
// of every number). `text` starts at the start of a line, or with more than
// number.size() characters of a line that began before it (which then cannot match). A
// Ctrl-Z ends the text. With `final` the text ends with `text` and its last line may lack
// its line end; otherwise a line that runs to the end of `text` is left unjudged.
// SearchLines runs the fastest scan this processor has.
LineSearch SearchLines(std::string_view text, std::string_view number, bool final);
LineSearch SearchLinesBy(LineScan scan, std::string_view text, std::string_view number,
                         bool final);

// Searches a whole list, read from its start through `block`.
FileStatus SearchBadNumberFile(const BlockReader& file, FileBlock& block, std::string_view number,
                               LineSearch& result);

}  // namespace ringstay
