// Dispatch of `ringstay-admin COMMAND ...`, and the overview help.
#include "admin/admin_tool.h"

#include "admin/config_check.h"
#include "admin/directory_command.h"
#include "admin/display_text.h"
#include "admin/exitinfo_command.h"
#include "admin/usage_error.h"
#include "support/package_version.h"

namespace ringstay {

namespace {
// Takes the first word as the command and hands the remaining words, with the same context, to
// that command's function, whose return value becomes the exit status. Requests for help or the
// version are answered here on the normal output with status 0. A missing or unknown command goes
// through UsageError to the error stream.
constexpr char kOverviewHelp[] =
    "usage: ringstay-admin COMMAND [ARGUMENTS]\n"
    "\n"
    "The operator's tools for ringstay:\n"
    "  check [CONFIG]        read a configuration as ringstay does and warn about it\n"
    "  dir list|find|remove|add ...\n"
    "                        the verified-number directory\n"
    "  exitinfo show|make FILE ...\n"
    "                        show a caller record, or make one for testing\n"
    "\n"
    "ringstay-admin COMMAND --help tells more about each command; --version shows\n"
    "the release.\n"
    "Exit status: 0 ok, 1 warnings or a refused change, 2 a file that cannot be read\n"
    "or a usage error.\n";
}  // namespace

int RunAdminTool(const std::vector<std::string>& arguments, const AdminContext& context) {
  if (arguments.empty()) {
    return UsageError(context.err, "", "which command: check, dir or exitinfo?");
  }
  // This must stay below the empty test, since an empty vector has no element 0 to refer to.
  const std::string& command = arguments[0];
  if (command == "--help" || command == "help" || command == "-h") {
    context.out << kOverviewHelp;
    return kExitOk;
  }
  if (command == "--version") {
    context.out << "ringstay-admin " << kPackageVersion << "\n";
    return kExitOk;
  }
  // The command word is dropped: `check my.cfg` reaches RunCheckCommand as the single word my.cfg,
  // and the --help in `check --help` is left to that command.
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "check") return RunCheckCommand(rest, context);
  if (command == "dir") return RunDirectoryCommand(rest, context);
  if (command == "exitinfo") return RunExitInfoCommand(rest, context);
  return UsageError(context.err, "", "unknown command " + Quoted(command));
}

}  // namespace ringstay
