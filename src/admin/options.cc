// Splitting a command line into words, valued options and flags.
#include "admin/options.h"

#include <cerrno>
#include <cstdlib>

namespace ringstay {

// Sorts argument strings into words, valued options and flags in one pass from left to right, and
// reads bounded whole numbers from text. The pass stops at the first problem and describes it in
// `error`; what was collected before stays in the result, so `error` has to be looked at first.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments,
                               const std::set<std::string>& valueOptions,
                               const std::set<std::string>& flagOptions) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "-", "-5" and "-x" count as words. "--" is also too short for an option, so it lands here,
    // and only the first one is dropped.
    if (optionsEnded || argument.size() < 3 || argument.compare(0, 2, "--") != 0) {
      if (argument == "--" && !optionsEnded) {
        optionsEnded = true;
      } else {
        parsed.words.push_back(argument);
      }
      continue;
    }
    std::string name = argument.substr(2);
    std::string value;
    const size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (name == "help" || flagOptions.count(name) > 0) {
      if (inlineValue) {
        parsed.error = "--" + name + " takes no value";
        return parsed;
      }
      parsed.flags.insert(name);
    } else if (valueOptions.count(name) > 0) {
      if (!inlineValue) {
        if (i + 1 >= arguments.size()) {
          parsed.error = "--" + name + " needs a value";
          return parsed;
        }
        // The next argument is taken whatever it looks like: after a valued option, even "--help"
        // is its value.
        value = arguments[++i];
      }
      // emplace keeps the first value and reports the repeat; a repeated flag is harmless.
      if (!parsed.values.emplace(name, value).second) {
        parsed.error = "--" + name + " is given twice";
        return parsed;
      }
    } else {
      parsed.error = "unknown option --" + name;
      return parsed;
    }
  }
  return parsed;
}

bool ParseWholeNumber(const std::string& text, long minimum, long maximum, long& value) {
  const char first = text.empty() ? '\0' : text[0];
  // strtol would skip leading white space, so " 5" is refused here, as is empty text.
  if (!(first == '-' || first == '+' || (first >= '0' && first <= '9'))) return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // errno catches a number too big for long, `*end` a tail as in "12x".
  if (errno != 0 || end == text.c_str() || *end != '\0') return false;
  if (parsed < minimum || parsed > maximum) return false;
  value = parsed;
  return true;
}

}  // namespace ringstay
