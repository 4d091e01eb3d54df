// One value per configuration keyword, named by the keyword.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "support/strings.h"

namespace ringstay {

// What the words of the word-valued keywords do, as the program acts on them; the first
// value of each is what any other word does. Where the words are shown or checked, the
// text as read is kept elsewhere (EDITPHONE below; the check has the line).
enum class LongDistance : uint8_t {
  kAllowed,   // long-distance call-backs are allowed, unmarked
  kLdCall,    // LDCALL: allowed, and marked on the status lines
  kNoLdCall,  // NOLDCALL: refused; the long-distance hours may also turn it on
};
enum class LogStyle : uint8_t { kBink, kFd };  // LOGSTYLE BINK, FD (case counts)
// YOURCODELD NOSTRIP keeps the own area code on long-distance numbers.
enum class YourCodeLd : uint8_t { kStrip, kNoStrip };
enum class Editing : uint8_t {
  kOff,
  kAllowed,    // EDITPHONE 1: the caller may edit the number
  kPermanent,  // EDITPHONE 2: and the edit becomes the record's data phone
};
enum class HitAnyKey : uint8_t { kNo, kYes };
enum class SlowModem : uint8_t { kOn, kOff };  // SLOWMODEM OFF sends MODEMINIT in one piece
enum class Display : uint8_t { kThroughDriver, kDirect };
enum class DosShell : uint8_t { kNo, kYes };  // DOSSHELL YES lets F2 open a shell
// How the number is verified: a call-back, or a code sent to it as a text message.
enum class VerifyBy : uint8_t { kCallBack, kText };

// The host's own connection, which DEVICE names by a word (in any case) rather than a port:
// STDIO, the door's standard input and output; DOOR32, the line DOOR32.SYS names.
enum class HostLine : uint8_t { kNone, kStdio, kDoor32 };
inline HostLine HostLineOf(const std::string& device) {
  const std::string word = UpperCased(device);
  if (word == "STDIO") return HostLine::kStdio;
  if (word == "DOOR32") return HostLine::kDoor32;
  return HostLine::kNone;
}

struct Settings {
  std::string SYSOPNAME;
  std::string SYSNAME1;
  std::string SYSNAME2;
  int16_t PORT = 0;
  std::string DEVICE;  // what port PORT is: a device path, rfc2217://HOST:PORT, STDIO or DOOR32
  std::string DIALPREFIX;
  LongDistance LONGDISTANCE = LongDistance::kAllowed;
  int16_t MAXATTEMPTS = 0;
  float MODEMTIMEOUT = 0;
  float USERTIMEOUT = 0;
  std::string MODEMINIT;
  std::string MODEMRESET;
  std::string LOGPATH;
  bool loggingOn = false;
  LogStyle LOGSTYLE = LogStyle::kBink;
  std::string USERDIR;
  bool userDirOn = false;
  std::string BADNUMBER;
  bool badNumberOn = false;
  std::string MODEMSUFFIX;
  int16_t WAITTIME = 0;
  std::string OFFHOOK;
  std::string ONHOOK;
  std::array<std::string, 5> AREACODE{};
  int areaCodeCount = 0;
  YourCodeLd YOURCODELD = YourCodeLd::kStrip;  // NOSTRIP stays once given
  std::string EDITPHONE;            // as written: the status lines show its first character
  Editing editing = Editing::kOff;  // what EDITPHONE lines switched on, which stays on
  std::array<std::string, 2> QUICKPHONE{};
  int quickPhoneCount = 0;
  std::string VALIDGOODBYE;
  std::string EXITINFOPATH = "exitinfo.bbs";
  std::string INVALIDGOODBYE;
  std::string LDGOODBYE;
  std::string YOURCITYST;
  HitAnyKey HITANYKEY = HitAnyKey::kNo;
  SlowModem SLOWMODEM = SlowModem::kOn;
  Display DISPLAY = Display::kThroughDriver;
  int16_t FOREGROUND = 0;
  int16_t BACKGROUND = 0;
  int16_t WINDOWFOREGROUND = 0;
  int16_t WINDOWBACKGROUND = 0;
  int16_t WINDOWFRAME = 0;
  int16_t SECLEVEL = 0;
  bool secLevelGiven = false;
  int16_t TIMELIMIT = 0;
  bool timeLimitGiven = false;
  std::array<uint8_t, 4> newFlags{};  // new bytes of flag sets A-D
  std::array<bool, 4> flagGiven{};
  bool anyFlagGiven = false;
  int16_t LDSTART = 0;
  bool ldHoursGiven = false;
  int16_t LDSTOP = 0;
  std::string TWITLINE = "SYS ERROR - disconnecting . . .";
  DosShell DOSSHELL = DosShell::kNo;
  // A program and its arguments run for a validated caller, to carry the upgrade into
  // a host that keeps its own user base.
  std::string VALIDCOMMAND;
  VerifyBy VERIFYBY = VerifyBy::kCallBack;
  // VERIFYBY TEXT: how long a code is good (and the code prompt waits), in minutes.
  int16_t CODEMINUTES = 10;
  // The program and its arguments that hand a text message to a gateway; the message
  // goes on its standard input.
  std::string TEXTCOMMAND;
  std::string TEXTMESSAGE = "{code} is your code for {bbs}";  // {bbs} is SYSNAME1
  int16_t TEXTCOUNTRY = 1;  // the country code of the international form
  // TEXTLIMIT n m: messages a day to one number and for one caller (n), and in all (m).
  int16_t TEXTLIMIT = 3;
  int16_t textLimitAll = 50;
  // The limits file; empty: texts.dat in USERDIR's folder, else the door's.
  std::string TEXTLOG;

  bool direct() const { return DISPLAY == Display::kDirect; }
  // DEVICE STDIO or DOOR32: the caller is on the host's own connection, handed to the
  // door as it hands it to its native doors. The host owns that line: the door never
  // hangs it up, sends it no modem command and has no local console on it, and the
  // caller is never local.
  HostLine hostLine() const { return HostLineOf(DEVICE); }
  bool onHostLine() const { return hostLine() != HostLine::kNone; }
  bool operator==(const Settings&) const = default;
};

}  // namespace ringstay
