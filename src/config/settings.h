// One value per configuration keyword, named by the keyword.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ringstay {

struct Settings {
  std::string SYSOPNAME;
  std::string SYSNAME1;
  std::string SYSNAME2;
  int16_t PORT = 0;
  std::string DEVICE;  // what port PORT is: a device path or rfc2217://HOST:PORT
  std::string DIALPREFIX;
  std::string LONGDISTANCE;
  int16_t MAXATTEMPTS = 0;
  float MODEMTIMEOUT = 0;
  float USERTIMEOUT = 0;
  std::string MODEMINIT;
  std::string MODEMRESET;
  std::string LOGPATH;
  bool loggingOn = false;
  std::string LOGSTYLE = "BINK";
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
  bool stripAreaCode = true;  // YOURCODELD "NOSTRIP" turns it off
  std::string EDITPHONE;
  bool editingAllowed = false;  // EDITPHONE 1 or 2, stays on once given
  bool permanentEdit = false;   // EDITPHONE 2, stays on once given
  std::array<std::string, 2> QUICKPHONE{};
  int quickPhoneCount = 0;
  std::string VALIDGOODBYE;
  std::string EXITINFOPATH = "exitinfo.bbs";
  std::string INVALIDGOODBYE;
  std::string LDGOODBYE;
  std::string YOURCITYST;
  std::string HITANYKEY;
  std::string SLOWMODEM;
  std::string DISPLAY;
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
  std::string DOSSHELL;  // "YES" lets F2 open a shell on this machine
  // A program and its arguments run for a validated caller, to carry the upgrade into
  // a host that keeps its own user base.
  std::string VALIDCOMMAND;

  bool direct() const { return DISPLAY == "DIRECT"; }
  bool operator==(const Settings&) const = default;
};

}  // namespace ringstay
