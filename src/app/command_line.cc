// The help and version texts of the door program.
#include "app/command_line.h"

#include <string_view>

namespace ringstay {

namespace {

constexpr char kHelp[] =
    "usage: ringstay [CONFIG]\n"
    "       ringstay --help | --version\n"
    "\n"
    "The call-back validation door. The BBS starts it in the door's folder while a\n"
    "caller is on line, after writing the caller record (EXITINFO.BBS or DOOR.SYS).\n"
    "CONFIG is the configuration file, default rg.cfg; file names are found without\n"
    "regard to case. SIGHUP, SIGTERM and SIGINT end the run within a second, with\n"
    "code 2 and the caller left on line. The exit code tells the BBS how the run\n"
    "ended:\n"
    "\n"
    "   0  the caller was validated\n"
    "   1  a file could not be opened (configuration, caller record, a goodbye file\n"
    "      that is named), or the caller record or the directory could not be\n"
    "      locked or written; a caller record too short for any layout or without\n"
    "      a password (nothing is dialled); a VALIDCOMMAND that could not be\n"
    "      started, failed or ran past 30 seconds\n"
    "   2  not validated: three wrong passwords, no connection, or a stop signal\n"
    "   3  SYSOPNAME missing from the configuration\n"
    "   4  the number is already verified for someone\n"
    "   5  the caller chose to abort\n"
    "   6  the serial port could not be opened\n"
    "   7  a long-distance call-back was refused\n"
    "   8  the caller left a prompt unanswered\n"
    "   9  the caller's carrier was lost, or the connection to the port server\n"
    "  10  a voice answered the call-back (the number goes on the bad-number list)\n"
    "  11  the number is on the bad-number list\n"
    "  13  more than one command-line argument (a usage line is shown)\n"
    "  14  the number was not made of digits, or the sysop twitted the caller\n"
    "\n"
    "ringstay-admin check CONFIG warns about a configuration. See ringstay(8).\n";

}  // namespace

std::string InformationRequested(int argc, const char* const* argv, const std::string& version) {
  // argv[0] is the program itself, so argc is 2 for exactly one argument. `ringstay --help rg.cfg`
  // has argc 3 and gets "", and RunProgram then ends it as too many arguments.
  if (argc != 2) return {};
  const std::string_view only = argv[1];
  // The match is exact and minds case: "--HELP" falls through and is taken as a configuration
  // path.
  if (only == "--help") return kHelp;
  if (only == "--version") return "ringstay " + version + "\n";
  return {};
}

}  // namespace ringstay
