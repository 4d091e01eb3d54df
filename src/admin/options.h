// The command line of one tool command: words in order, and --options anywhere.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ringstay {

struct ParsedArguments {
  std::vector<std::string> words;             // the positional arguments, in order
  std::map<std::string, std::string> values;  // "--name VALUE" or "--name=VALUE"
  std::set<std::string> flags;                // "--name" alone
  std::string error;                          // empty when the command line is sound

  bool Has(const std::string& flag) const { return flags.count(flag) > 0; }
  bool HasValue(const std::string& name) const { return values.count(name) > 0; }
  const std::string& Value(const std::string& name) const { return values.at(name); }
};

// `valueOptions` take a value, `flagOptions` do not (names without the dashes);
// "--help" is always a flag. After "--" every argument is a word.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments,
                               const std::set<std::string>& valueOptions,
                               const std::set<std::string>& flagOptions);

// A whole number in [minimum, maximum], written in decimal; false otherwise.
bool ParseWholeNumber(const std::string& text, long minimum, long maximum, long& value);

}  // namespace ringstay
