// Writing a run down as text.
#include "golden/transcript.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial/serial_line.h"

namespace ringstay {

void RequestRecorder::After(const DriverRequest& request) {
  entries.push_back(Entry{clock_.ticks, request});
  if (!stopped_ && !stopWhenSent.empty() && fossil_.sent.find(stopWhenSent) != std::string::npos) {
    stopped_ = true;
    stop_.signal = stopSignal;
    stop_.raised = 1;
  }
}

// A lone CR or LF becomes \x0D or \x0A, and a backslash becomes \x5C, so an escape in the output
// can't be mistaken for literal input. Empty input gives empty text; other text ends in a newline.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, so that bytes from 128 up don't turn negative and print as more than two hex
    // digits.
    const auto ch = static_cast<uint8_t>(bytes[i]);
    if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      text += "\\r\\n\n";
      ++i;
    } else if (ch >= 32 && ch < 127 && ch != '\\') {
      text += static_cast<char>(ch);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", ch);
      text += code;
    }
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

namespace {

using Entry = RequestRecorder::Entry;

// The shapes in which text goes out a character a request, each request of a unit of the
// shape carrying the same character (but a status request), tried in this order: text
// to the caller shown on the screen too, its carrier watched or not; text to the screen
// alone; text to the line alone.
const std::vector<FossilFunction> kTextShapes[] = {
    {FossilFunction::kLocalWrite, FossilFunction::kStatus, FossilFunction::kSend},
    {FossilFunction::kLocalWrite, FossilFunction::kSend},
    {FossilFunction::kLocalWrite},
    {FossilFunction::kSend},
};

bool CarriesText(FossilFunction function) {
  return function == FossilFunction::kLocalWrite || function == FossilFunction::kSend;
}

// Whether the requests from `at` are one unit of `shape` that was answered as the unit at
// `first`, on the same port.
bool UnitAt(const std::vector<Entry>& entries, size_t first, size_t at,
            const std::vector<FossilFunction>& shape) {
  if (at + shape.size() > entries.size()) return false;
  for (size_t k = 0; k < shape.size(); ++k) {
    const DriverRequest& request = entries[at + k].request;
    const DriverRequest& model = entries[first + k].request;
    const uint8_t argument =
        CarriesText(shape[k]) ? entries[at].request.asked.argument : model.asked.argument;
    if (request.asked != FossilRequest{shape[k], argument} || request.answer != model.answer ||
        request.port != entries[first].request.port) {
      return false;
    }
  }
  return true;
}

// How many units of `shape` follow one another from `first`.
size_t UnitsAt(const std::vector<Entry>& entries, size_t first,
               const std::vector<FossilFunction>& shape) {
  size_t units = 0;
  while (UnitAt(entries, first, first + units * shape.size(), shape)) ++units;
  return units;
}

std::string Word(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", word);
  return text;
}

std::string Quoted(const std::string& bytes) {
  std::string shown = Escaped(bytes);
  std::erase(shown, '\n');
  return "\"" + shown + "\"";
}

std::string LineFormat(uint8_t lineParameters) {
  const std::optional<LineParameters> line = DecodeLineParameters(lineParameters);
  if (!line) return "as it is";
  const char parity = line->parity == Parity::kNone  ? 'N'
                      : line->parity == Parity::kOdd ? 'O'
                                                     : 'E';
  return std::to_string(line->bitsPerSecond) + " " + std::to_string(line->dataBits) + parity +
         std::to_string(line->stopBits);
}

// What the listing calls a request of `function`, with its argument unless the request
// carries text (a run of them shows its text after the names).
std::string NameOf(const FossilRequest& asked) {
  switch (asked.function) {
    case FossilFunction::kSetLine:
      return "set line " + LineFormat(asked.argument);
    case FossilFunction::kRead:
      return "read";
    case FossilFunction::kStatus:
      return "status";
    case FossilFunction::kInitialise:
      return "initialise";
    case FossilFunction::kClose:
      return "close";
    case FossilFunction::kSetDtr:
      return asked.argument == 0 ? "DTR down" : "DTR up";
    case FossilFunction::kPurgeInput:
      return "purge input";
    case FossilFunction::kSend:
      return "send";
    case FossilFunction::kPeek:
      return "peek";
    case FossilFunction::kPeekLocalKey:
      return "peek local key";
    case FossilFunction::kReadLocalKey:
      return "read local key";
    case FossilFunction::kLocalWrite:
      return "local write";
  }
  return "function " + Word(asked.word()).substr(0, 2);
}

// What the program reads in an answer to a request of `function`.
std::string Meaning(FossilFunction function, uint16_t answer) {
  const std::string character = Quoted(std::string(1, static_cast<char>(answer & 0xFF)));
  switch (function) {
    case FossilFunction::kInitialise:
      return answer == kFossilSignature ? "open" : "no driver";
    case FossilFunction::kSend:
      return answer != 0 ? "taken" : "refused";
    case FossilFunction::kStatus: {
      const LineStatus status{answer};
      return std::string(status.carrier() ? "carrier" : "no carrier") +
             (status.inputWaiting() ? ", input waiting" : "") +
             (status.outputEmpty() ? ", output empty" : "");
    }
    case FossilFunction::kPeek:
      return answer == kFossilNothing ? "nothing" : character;
    case FossilFunction::kPeekLocalKey:
      return answer == kFossilNothing ? "none" : "a key";
    default:
      return character;  // the byte read, the key's character code
  }
}

// `names`, then what the answers mean, then the words of the requests and answers.
std::string Line(const std::string& names, const std::string& meanings,
                 const std::string& requestWords, const std::string& answerWords) {
  if (meanings.empty()) return names + " (" + requestWords + ")";
  return names + " -> " + meanings + " (" + requestWords + " -> " + answerWords + ")";
}

std::string Request(const DriverRequest& request) {
  std::string name = NameOf(request.asked);
  if (CarriesText(request.asked.function)) {
    name += " " + Quoted(std::string(1, static_cast<char>(request.asked.argument)));
  }
  if (!request.answer) return Line(name, "", Word(request.asked.word()), "");
  return Line(name, Meaning(request.asked.function, *request.answer), Word(request.asked.word()),
              Word(*request.answer));
}

// `units` units of `shape` from `first`, as one line: the names of the shape's requests
// and the characters, then the first unit's answers.
std::string Text(const std::vector<Entry>& entries, size_t first, size_t units,
                 const std::vector<FossilFunction>& shape) {
  std::string names;
  std::string meanings;
  std::string requestWords;
  std::string answerWords;
  for (size_t k = 0; k < shape.size(); ++k) {
    const DriverRequest& request = entries[first + k].request;
    const std::string word = Word(request.asked.word());
    names += (k > 0 ? "+" : "") + NameOf(request.asked);
    requestWords += (k > 0 ? "+" : "") + (CarriesText(shape[k]) ? word.substr(0, 2) + "xx" : word);
    if (!request.answer) continue;
    meanings += (meanings.empty() ? "" : "; ") + Meaning(shape[k], *request.answer);
    answerWords += (answerWords.empty() ? "" : ",") + Word(*request.answer);
  }
  std::string text;
  for (size_t unit = 0; unit < units; ++unit) {
    text += static_cast<char>(entries[first + unit * shape.size()].request.asked.argument);
  }
  return Line(names + " " + Quoted(text), meanings, requestWords, answerWords);
}

// A line of the listing: one request, or a run of text, with the ticks it spans.
struct Item {
  uint32_t firstTick;
  uint32_t lastTick;
  std::string key;
};

// Runs of text of two units or more read as one line; every other request as one of its
// own. `onePort`: the heading names the port; otherwise each line does.
std::vector<Item> Items(const std::vector<Entry>& entries, bool onePort) {
  std::vector<Item> items;
  for (size_t i = 0; i < entries.size();) {
    size_t end = i + 1;
    std::string key = Request(entries[i].request);
    for (const std::vector<FossilFunction>& shape : kTextShapes) {
      const size_t units = UnitsAt(entries, i, shape);
      if (units < 2) continue;
      end = i + units * shape.size();
      key = Text(entries, i, units, shape);
      break;
    }
    if (!onePort) key = "p" + std::to_string(entries[i].request.port) + " " + key;
    items.push_back(Item{entries[i].tick, entries[end - 1].tick, key});
    i = end;
  }
  return items;
}

// Counted in items, not requests: one item may already hold a long run of characters.
constexpr size_t kLongestBlock = 8;

std::string Tick(uint32_t tick) {
  char text[16];
  std::snprintf(text, sizeof text, "%7u", tick);
  return text;
}

// The block of items from `at` that repeats the most items, as its length and count; the
// shortest on a tie. A length of 0 when none repeats.
std::pair<size_t, size_t> RepeatAt(const std::vector<Item>& items, size_t at) {
  size_t bestLength = 0;
  size_t bestCount = 1;
  for (size_t length = 1; length <= kLongestBlock && at + 2 * length <= items.size(); ++length) {
    size_t count = 1;
    while (at + (count + 1) * length <= items.size()) {
      bool same = true;
      for (size_t k = 0; k < length && same; ++k) {
        same = items[at + count * length + k].key == items[at + k].key;
      }
      if (!same) break;
      ++count;
    }
    if (count >= 2 && count * length > bestCount * bestLength) {
      bestLength = length;
      bestCount = count;
    }
  }
  return {bestLength, bestCount};
}

}  // namespace

std::string RequestListing(const std::vector<RequestRecorder::Entry>& entries) {
  const bool onePort = std::all_of(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.request.port == entries.front().request.port;
  });
  const std::vector<Item> items = Items(entries, onePort);
  std::string listing = "== driver requests";
  if (onePort && !entries.empty()) {
    listing += " on port " + std::to_string(entries.front().request.port) + ": tick, ";
  } else {
    listing += ": tick, port, ";
  }
  listing += "request -> answer (request word -> answer word)\n";
  for (size_t i = 0; i < items.size();) {
    const auto [length, count] = RepeatAt(items, i);
    if (length == 0) {
      const Item& item = items[i];
      listing += Tick(item.firstTick) + "  " + item.key;
      if (item.lastTick != item.firstTick) listing += " to tick " + std::to_string(item.lastTick);
      listing += "\n";
      ++i;
      continue;
    }
    const size_t end = i + count * length;
    listing += Tick(items[i].firstTick) + "  x" + std::to_string(count) + " to tick " +
               std::to_string(items[end - 1].lastTick) + " {\n";
    for (size_t k = 0; k < length; ++k) listing += "           " + items[i + k].key + "\n";
    listing += "         }\n";
    i = end;
  }
  return listing;
}

namespace {

// Bytes from 127 up count as text, and so does an empty file.
bool LooksLikeText(const std::string& bytes) {
  for (char original : bytes) {
    const auto ch = static_cast<uint8_t>(original);
    if (ch < 32 && ch != '\r' && ch != '\n' && ch != '\t' && ch != 26) return false;
  }
  return true;
}

// Covers from up to but not including to.
std::string HexRun(const std::string& bytes, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) {
    char code[4];
    std::snprintf(code, sizeof code, "%02X", static_cast<uint8_t>(bytes[i]));
    if (i > from) text += ' ';
    text += code;
  }
  return text;
}

// The byte ranges that differ, each as offset: old bytes -> new bytes.
std::string ChangedBytes(const std::string& before, const std::string& after) {
  std::string listing;
  // Positions present in both are compared in place, with no realignment: 01 02 03 against 01 09
  // 03 04 gives "1: 02 -> 09" and then "+3: 04".
  const size_t common = before.size() < after.size() ? before.size() : after.size();
  size_t i = 0;
  while (i < common) {
    if (before[i] == after[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < common && before[end] != after[end]) ++end;
    listing += "  " + std::to_string(i) + ": " + HexRun(before, i, end) + " -> " +
               HexRun(after, i, end) + "\n";
    i = end;
  }
  if (after.size() > common) {
    // Added bytes go out in rows of at most 16, each with its own offset.
    for (size_t at = common; at < after.size(); at += 16) {
      const size_t end = at + 16 < after.size() ? at + 16 : after.size();
      listing += "  +" + std::to_string(at) + ": " + HexRun(after, at, end) + "\n";
    }
  }
  return listing;
}

}  // namespace

std::string FileListing(const std::string& name, bool existedBefore, const std::string& before,
                        bool existsAfter, const std::string& after) {
  if (!existsAfter) return name + ": " + (existedBefore ? "removed" : "absent") + "\n";
  // Without existedBefore, a newly created empty file would equal an empty before and be reported
  // as unchanged.
  if (existedBefore && before == after) {
    return name + ": unchanged, " + std::to_string(after.size()) + " bytes\n";
  }
  std::string listing = name + ": " + (existedBefore ? "changed" : "created") + ", " +
                        std::to_string(after.size()) + " bytes\n";
  // Both versions must look like text; if either has other control bytes, the bytes are compared
  // instead.
  if (LooksLikeText(after) && (!existedBefore || LooksLikeText(before))) {
    return listing + Escaped(after);
  }
  // A created binary file is set against nothing, so its whole content appears as added rows from
  // +0.
  return listing + ChangedBytes(existedBefore ? before : std::string(), after);
}

}  // namespace ringstay
