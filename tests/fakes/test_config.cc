// The shared test configuration.
#include "fakes/test_config.h"

#include <cctype>
#include <set>

namespace ringstay {

const std::vector<std::string> kTestConfig = {
    "SYSOPNAME Sysop",
    "SYSNAME1 The Test Board",
    "SYSNAME2 Springfield Node 1",
    "MAXATTEMPTS 3",
    "MODEMTIMEOUT 30",
    "USERTIMEOUT 60",
    "DIALPREFIX ATDT",
    "MODEMINIT ATZ|",
    "SLOWMODEM OFF",
    "OFFHOOK ATH1|",
    "ONHOOK ATH0|",
    "WAITTIME 2",
    "QUICKPHONE DATAPHONE",
    "AREACODE 555",
    "USERDIR users.dir",
    "BADNUMBER badnums.txt",
    "LOGPATH rg.log",
    "VALIDGOODBYE valid.txt",
    "INVALIDGOODBYE invalid.txt",
    "SECLEVEL 50",
};

namespace {

std::string KeywordOf(const std::string& line) {
  std::string keyword = line.substr(0, line.find(' '));
  for (char& ch : keyword) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return keyword;
}

}  // namespace

std::string ConfigWith(const std::vector<std::string>& base,
                       const std::vector<std::string>& changes) {
  std::set<std::string> replaced;
  for (const std::string& change : changes) {
    replaced.insert(KeywordOf(change[0] == '-' ? change.substr(1) : change));
  }
  std::string config;
  for (const std::string& line : base) {
    if (!replaced.count(KeywordOf(line))) config += line + "\r\n";
  }
  for (const std::string& change : changes) {
    if (change[0] != '-') config += change + "\r\n";
  }
  return config;
}

std::string TestConfig(const std::vector<std::string>& changes) {
  return ConfigWith(kTestConfig, changes);
}

}  // namespace ringstay
