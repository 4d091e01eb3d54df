// The configuration's keywords, one entry each: the name, its value rule, a line on what
// it does, the words that act, and where the value goes in `Settings`. The reader
// applies a line through its keyword's entry; `ringstay-admin check` lists and checks
// lines by the same entries.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "config/settings.h"

namespace ringstay {

enum class ValueRule {
  kText,               // as written
  kCapitals,           // letters a to z in capitals
  kModemString,        // in capitals, then each "|" a CR
  kInteger,            // the leading number, rounded and held to 16 bits
  kSeconds,            // the leading number with its fraction
  kFlagSpecification,  // in capitals, one character for each bit
  kTextList,           // as written, into the next place of a list
  kCapitalsList,       // in capitals, into the next place of a list
};

// A list of Settings: its places and how many are filled.
struct ListPlace {
  void (*add)(Settings& settings, const std::string& entry) = nullptr;  // none once full
  std::vector<std::string> (*entries)(const Settings& settings) = nullptr;
};

template <auto kPlaces, auto kCount>
constexpr ListPlace ListOf() {
  return {[](Settings& s, const std::string& entry) {
            if (s.*kCount < static_cast<int>((s.*kPlaces).size())) {
              (s.*kPlaces)[static_cast<size_t>((s.*kCount)++)] = entry;
            }
          },
          [](const Settings& s) {
            const auto filled = std::min((s.*kPlaces).size(), static_cast<size_t>(s.*kCount));
            return std::vector<std::string>((s.*kPlaces).begin(), (s.*kPlaces).begin() + filled);
          }};
}

// A word that acts, as the keyword's rule leaves the value, and the value it stands for
// in the setting's enum (none for a word that acts where its text is used: QUICKPHONE).
struct Word {
  // Implicit, so that a list of words kept as text reads as the words.
  Word(const char* word) : text(word) {}
  template <typename Enum>
  Word(const char* word, Enum standsFor) : text(word), value(static_cast<int>(standsFor)) {}

  std::string text;
  int value = 0;
};

// A word's value into an enum setting; any other word gives the enum's first value.
template <auto kSetting>
void SetWord(Settings& s, int value) {
  s.*kSetting = static_cast<std::remove_reference_t<decltype(s.*kSetting)>>(value);
}
// The same for a setting that lines switch on and never off: only a greater value counts.
template <auto kSetting>
void RaiseWord(Settings& s, int value) {
  using Enum = std::remove_reference_t<decltype(s.*kSetting)>;
  s.*kSetting = std::max(s.*kSetting, static_cast<Enum>(value));
}

struct Keyword {
  std::string name;  // in capitals
  ValueRule rule;
  std::string purpose;

  // The words that act. Where there are words, the check warns of any other value.
  std::vector<Word> words = {};
  // Words a sysop may write for what any other value does (SLOWMODEM ON), which the
  // check takes without a warning.
  std::vector<std::string> quiet = {};
  // What any other value does, in the check's warning.
  std::string otherwise = {};

  // Where the value goes: every place given is filled, each by the rule.
  std::string Settings::*text = nullptr;
  int16_t Settings::*integer = nullptr;
  // A second number on the line (TEXTLIMIT n m); a line without one leaves it as it was.
  int16_t Settings::*secondInteger = nullptr;
  float Settings::*seconds = nullptr;
  ListPlace list = {};
  int flagSet = -1;  // AFLAG to DFLAG: 0 to 3
  // The value of the word the line holds: SetWord or RaiseWord of its setting.
  void (*setWord)(Settings& settings, int value) = nullptr;
  // A mark that every line of the keyword sets and no line clears; the listing names it
  // ("logging on"), or shows a setting never marked as "not given" when it has no name.
  bool Settings::*mark = nullptr;
  std::string markName = {};
  // For the listing, what the keyword's lines have switched, where a line need not
  // leave it as it says ("editing on, permanent on" after EDITPHONE 2 and EDITPHONE 0).
  std::string (*switched)(const Settings& settings) = nullptr;

  // Applied before every other line of the file, so that the run's log is set up as
  // the file leaves it before any line can end the run.
  bool readFirst = false;
};

const std::vector<Keyword>& Keywords();
// The entry of a keyword in capitals, or nullptr.
const Keyword* FindKeyword(const std::string& name);

}  // namespace ringstay
