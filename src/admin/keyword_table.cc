// The keyword table: the program's keywords, with this tool's reading of each setting.
#include "admin/keyword_table.h"

#include <algorithm>
#include <sstream>

#include "admin/display_text.h"
#include "admin/edit_distance.h"

namespace ringstay {

namespace {

// Holds one table that ties each keyword to its value rule, a short purpose and a function that
// turns the stored setting into text for the operator. The small helpers above the table format
// numbers, lists, flag sets and switches, and the table's functions call them with the Settings
// they are handed, so nothing here keeps a configuration of its own. FindKeyword and
// NearestKeyword both walk the same table, the first for an exact name and the second for a likely
// typo.
std::string Number(int value) { return std::to_string(value); }

// Stream formatting keeps up to six significant digits and drops trailing zeros, so 30 shows as
// "30" and 2.5 as "2.5", where std::to_string would give "30.000000".
std::string Seconds(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Shows the first count entries in order. The second bound keeps the loop inside the array should
// count be larger than N, and a count of 0 gives "[]".
template <size_t N>
std::string List(const std::array<std::string, N>& entries, int count) {
  std::string shown = "[";
  for (int i = 0; i < count && i < static_cast<int>(N); ++i) {
    if (i > 0) shown += ", ";
    shown += Quoted(entries[static_cast<size_t>(i)]);
  }
  return shown + "]";
}

// The set runs from 0 for A to 3 for D and is used as an index without a check. The given mark is
// tested first, so a set that was given as all zeros reads "00000000 (bits 7..0)" and stays
// distinct from one that was never given.
std::string Flags(const Settings& s, int set) {
  if (!s.flagGiven[static_cast<size_t>(set)]) return "not given";
  std::string bits;
  // Counting down puts bit 7 on the left: 0x81 becomes "10000001", the same order ParseFlagBytes
  // reads.
  for (int bit = 7; bit >= 0; --bit)
    bits += (s.newFlags[static_cast<size_t>(set)] >> bit) & 1 ? '1' : '0';
  return bits + " (bits 7..0)";
}

// The value is already formatted when this is called, even if it is then dropped, so an argument
// must be harmless to compute for a setting that was not given.
std::string Given(bool given, const std::string& value) { return given ? value : "not given"; }

std::string On(bool on) { return on ? "on" : "off"; }

}  // namespace

// The table is built on the first call and the same one is returned from then on, so references
// and pointers to its entries stay valid while the program runs normally.
const std::vector<KeywordInfo>& Keywords() {
  using R = ValueRule;
  using S = const Settings&;
  // The functions capture nothing, which is what lets them convert to the plain pointer in
  // KeywordInfo; a new one has to take all it needs from its Settings argument. The order of rows
  // matters to NearestKeyword, where the earlier of two equally near keywords wins.
  static const std::vector<KeywordInfo> table = {
      {"SYSOPNAME", R::kText, "the sysop's name (required)",
       [](S s) { return Quoted(s.SYSOPNAME); }},
      {"SYSNAME1", R::kText, "first line of the system's name",
       [](S s) { return Quoted(s.SYSNAME1); }},
      {"SYSNAME2", R::kText, "second line of the system's name",
       [](S s) { return Quoted(s.SYSNAME2); }},
      {"PORT", R::kInteger, "serial port number (0 is the first)",
       [](S s) { return Number(s.PORT); }},
      {"DEVICE", R::kText, "what the port is: a device path or rfc2217://HOST:PORT",
       [](S s) { return Quoted(s.DEVICE); }},
      {"DIALPREFIX", R::kCapitals, "modem text before the number",
       [](S s) { return Quoted(s.DIALPREFIX); }},
      {"LONGDISTANCE", R::kCapitals, "long-distance policy (NOLDCALL refuses)",
       [](S s) { return Quoted(s.LONGDISTANCE); }},
      {"MAXATTEMPTS", R::kInteger, "call-back dialling attempts",
       [](S s) { return Number(s.MAXATTEMPTS); }},
      {"MODEMTIMEOUT", R::kSeconds, "seconds to wait for the modem after dialling",
       [](S s) { return Seconds(s.MODEMTIMEOUT); }},
      {"USERTIMEOUT", R::kSeconds, "seconds a caller may leave a prompt unanswered",
       [](S s) { return Seconds(s.USERTIMEOUT); }},
      {"MODEMINIT", R::kModemString, "modem initialisation command",
       [](S s) { return Quoted(s.MODEMINIT); }},
      {"MODEMRESET", R::kModemString, "modem reset command (NOATZ sends none)",
       [](S s) { return Quoted(s.MODEMRESET); }},
      {"LOGPATH", R::kText, "the activity log; switches logging on",
       [](S s) { return Quoted(s.LOGPATH) + ", logging " + On(s.loggingOn); }},
      {"LOGSTYLE", R::kText, "log line layout, BINK or FD (case counts)",
       [](S s) { return Quoted(s.LOGSTYLE); }},
      {"USERDIR", R::kText, "verified-number directory; switches the duplicate check on",
       [](S s) { return Quoted(s.USERDIR) + ", check " + On(s.userDirOn); }},
      {"BADNUMBER", R::kText, "bad-number list; switches the bad-number check on",
       [](S s) { return Quoted(s.BADNUMBER) + ", check " + On(s.badNumberOn); }},
      {"MODEMSUFFIX", R::kCapitals, "modem text after the number",
       [](S s) { return Quoted(s.MODEMSUFFIX); }},
      {"WAITTIME", R::kInteger, "seconds off hook when the line is dropped",
       [](S s) { return Number(s.WAITTIME); }},
      {"OFFHOOK", R::kModemString, "command that takes the modem off hook",
       [](S s) { return Quoted(s.OFFHOOK); }},
      {"ONHOOK", R::kModemString, "command that puts the modem on hook",
       [](S s) { return Quoted(s.ONHOOK); }},
      {"AREACODE", R::kTextList, "a local area code (the first is the system's own)",
       [](S s) { return List(s.AREACODE, s.areaCodeCount); }},
      {"YOURCODELD", R::kCapitals, "NOSTRIP keeps the own area code on long-distance calls",
       [](S s) { return "area-code stripping " + On(s.stripAreaCode); }},
      {"EDITPHONE", R::kText, "1 lets the caller edit the number, 2 also keeps it",
       [](S s) {
         // Shows the text as stored together with the two switches kept beside it, so the operator
         // sees both what was written and what is in force.
         return Quoted(s.EDITPHONE) + ", editing " + On(s.editingAllowed) + ", permanent " +
                On(s.permanentEdit);
       }},
      {"QUICKPHONE", R::kCapitalsList, "a number menu entry, HOMEPHONE or DATAPHONE",
       [](S s) { return List(s.QUICKPHONE, s.quickPhoneCount); }},
      {"VALIDGOODBYE", R::kText, "file shown after a validation",
       [](S s) { return Quoted(s.VALIDGOODBYE); }},
      {"EXITINFOPATH", R::kText, "the caller record file",
       [](S s) { return Quoted(s.EXITINFOPATH); }},
      {"INVALIDGOODBYE", R::kText, "file shown after a failed validation",
       [](S s) { return Quoted(s.INVALIDGOODBYE); }},
      {"LDGOODBYE", R::kText, "file shown when a long-distance call-back is refused",
       [](S s) { return Quoted(s.LDGOODBYE); }},
      {"YOURCITYST", R::kText, "the system's city, named in the long-distance question",
       [](S s) { return Quoted(s.YOURCITYST); }},
      {"HITANYKEY", R::kCapitals, "YES makes the caller press a key before the end",
       [](S s) { return Quoted(s.HITANYKEY); }},
      {"SLOWMODEM", R::kCapitals, "OFF sends MODEMINIT in one piece",
       [](S s) { return Quoted(s.SLOWMODEM); }},
      {"DISPLAY", R::kCapitals, "DIRECT draws the status screen",
       [](S s) { return Quoted(s.DISPLAY); }},
      {"FOREGROUND", R::kInteger, "colour of the banner and status lines",
       [](S s) { return Number(s.FOREGROUND); }},
      {"BACKGROUND", R::kInteger, "background of the banner and status lines",
       [](S s) { return Number(s.BACKGROUND); }},
      {"WINDOWFOREGROUND", R::kInteger, "colour of the status window",
       [](S s) { return Number(s.WINDOWFOREGROUND); }},
      {"WINDOWBACKGROUND", R::kInteger, "background of the status window",
       [](S s) { return Number(s.WINDOWBACKGROUND); }},
      {"WINDOWFRAME", R::kInteger, "frame style of the status window",
       [](S s) { return Number(s.WINDOWFRAME); }},
      {"SECLEVEL", R::kInteger, "security level of a validated caller",
       [](S s) { return Given(s.secLevelGiven, Number(s.SECLEVEL)); }},
      {"AFLAG", R::kFlagSpecification, "new flag set A of a validated caller",
       [](S s) { return Flags(s, 0); }},
      {"BFLAG", R::kFlagSpecification, "new flag set B of a validated caller",
       [](S s) { return Flags(s, 1); }},
      {"CFLAG", R::kFlagSpecification, "new flag set C of a validated caller",
       [](S s) { return Flags(s, 2); }},
      {"DFLAG", R::kFlagSpecification, "new flag set D of a validated caller",
       [](S s) { return Flags(s, 3); }},
      {"TIMELIMIT", R::kInteger, "time limit of a validated caller (with SECLEVEL)",
       [](S s) { return Given(s.timeLimitGiven, Number(s.TIMELIMIT)); }},
      {"LDSTART", R::kInteger, "start of the long-distance hours (hhmm)",
       [](S s) { return Given(s.ldHoursGiven, Number(s.LDSTART)); }},
      {"LDSTOP", R::kInteger, "end of the long-distance hours (hhmm)",
       [](S s) { return Number(s.LDSTOP); }},
      {"TWITLINE", R::kText, "the line a twitted caller gets",
       [](S s) { return Quoted(s.TWITLINE); }},
      {"DOSSHELL", R::kCapitals, "YES lets F2 open a shell",
       [](S s) { return Quoted(s.DOSSHELL); }},
      {"VALIDCOMMAND", R::kText, "program run for a validated caller, to update the host",
       [](S s) { return Quoted(s.VALIDCOMMAND); }},
  };
  return table;
}

// The comparison is exact, so a keyword in small letters is not found; callers put it in capitals
// first. The result points into the shared table and must not be deleted.
const KeywordInfo* FindKeyword(const std::string& keyword) {
  for (const KeywordInfo& info : Keywords()) {
    if (info.keyword == keyword) return &info;
  }
  return nullptr;
}

// Measures the distance to each keyword and keeps the smallest, then decides whether even that one
// is near enough to offer. A keyword that is in the table has distance 0 and comes back as itself.
std::string NearestKeyword(const std::string& keyword) {
  std::string nearest;
  size_t best = 0;
  for (const KeywordInfo& info : Keywords()) {
    const size_t distance = EditDistance(keyword, info.keyword);
    // The empty test takes the first entry whatever its distance, so the starting 0 in best is
    // never compared. The strict comparison keeps the earlier entry on a tie.
    if (nearest.empty() || distance < best) {
      nearest = info.keyword;
      best = distance;
    }
  }
  // Beyond this a suggestion is more confusing than helpful.
  const size_t plausible = std::max<size_t>(2, std::max(keyword.size(), nearest.size()) / 3);
  // The limit is a third of the longer name, rounded down, but at least 2. "SYSNAM1" is one edit
  // from "SYSNAME1" and 8 / 3 gives 2, so it is suggested. An empty keyword is nearest to "PORT"
  // at distance 4, over the limit of 2, so nothing is suggested.
  return best <= plausible ? nearest : std::string();
}

// Only the two rules for a single number count. Lists and flag specifications do not, even where
// their text is made of digits, and a new numeric rule has to be added here by hand.
bool IsNumericRule(ValueRule rule) {
  return rule == ValueRule::kInteger || rule == ValueRule::kSeconds;
}

}  // namespace ringstay
