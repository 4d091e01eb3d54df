// The start-up search for the command processor in the environment.
#include "console/sysop_keys.h"

#include <gtest/gtest.h>

#include "fakes/fake_machine.h"

namespace ringstay {
namespace {

// Each string is put in capitals before its first seven letters are compared, so "comspec =
// c:\dos\command.com" matches. Cutting those letters leaves " = C:\DOS\COMMAND.COM", and removing
// blanks and equals signs gives the path. The first match ends the search.
TEST(FindCommandProcessor, TakesComspecInCapitalsWithoutBlanksOrEquals) {
  // The fillers use up indexes 0 to 99, so the COMSPEC entry at index 100 is never looked at and
  // the result is empty, as when there is none.
  std::vector<std::string> crowded(100, "X=1");
  crowded.push_back("COMSPEC=C:\\LATE.COM");  // string 101 is past the search
  struct Case {
    const char* name;
    std::vector<std::string> strings;
    std::string path;
  } cases[] = {
      {"plain", {"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM"}, "C:\\DOS\\COMMAND.COM"},
      {"small letters, blanks around =",
       {"comspec = c:\\dos\\command.com"},
       "C:\\DOS\\COMMAND.COM"},
      {"none", {"PATH=C:\\DOS", "PROMPT=$p$g"}, ""},
      {"empty environment", {}, ""},
      {"the first of two", {"COMSPEC=A.COM", "COMSPEC=B.COM"}, "A.COM"},
      {"any name that begins so", {"COMSPECIAL=Y"}, "IALY"},
      {"blanks inside the value go too", {"COMSPEC=C:\\MY DOS\\SHELL.COM"}, "C:\\MYDOS\\SHELL.COM"},
      {"only the first hundred strings", crowded, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEnvironment environment;
    environment.strings = c.strings;
    EXPECT_EQ(FindCommandProcessor(environment), c.path);
  }
}

}  // namespace
}  // namespace ringstay
