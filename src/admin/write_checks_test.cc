// The write findings for each file a run writes, from the rights the check found.
#include "admin/write_checks.h"

#include <gtest/gtest.h>

namespace ringstay {
namespace {

WriteAccess Missing(const std::string& folderError = {}) {
  WriteAccess access;
  access.folder = "/bbs/door";
  access.folderError = folderError;
  return access;
}

WriteAccess Existing(const std::string& fileError, bool replaceable,
                     const std::string& folderError = {}, const std::string& readError = {}) {
  WriteAccess access = Missing(folderError);
  access.exists = true;
  access.fileError = fileError;
  access.readError = readError;
  access.replaceable = replaceable;
  return access;
}

TEST(WriteChecks, EachFileGetsTheConsequenceForItsRun) {
  const std::string denied = "Permission denied";
  using F = WrittenFile;
  const struct {
    const char* what;
    WrittenFile file;
    WriteAccess access;
    bool warning;
    std::string text;  // "" for no finding at all
  } cases[] = {
      {"a log it may write", F::kLog, Existing("", true), false, ""},
      {"a log still to be made", F::kLog, Missing(), false, ""},
      {"a log it may not write", F::kLog, Existing(denied, false), true,
       "LOGPATH \"r.log\": it may not be written by bbs (uid 9) (Permission denied): ringstay "
       "says so on the screen and the run goes on without its log entries"},
      {"a log in a missing folder", F::kLog, Missing("No such file or directory"), true,
       "LOGPATH \"r.log\": it does not exist and cannot be made in /bbs/door by bbs (uid 9) "
       "(No such file or directory)"},
      {"a directory in a missing folder", F::kDirectory, Missing("No such file or directory"), true,
       "every run ends with exit code 1 at the duplicate check"},
      {"a directory it may only read", F::kDirectory, Existing(denied, false), true,
       "USERDIR \"r.log\": it may not be written by bbs (uid 9) (Permission denied): every run "
       "ends with exit code 1 at the duplicate check"},
      {"a bad-number list it may not read", F::kBadNumbers, Existing(denied, false, "", denied),
       true,
       "it cannot be read by bbs (uid 9) (Permission denied): every run ends with exit "
       "code 1 at the bad-number check"},
      {"a bad-number list it may only read", F::kBadNumbers, Existing(denied, false), true,
       "a voice answer's number cannot be added to the list"},
      {"a bad-number list no run can make", F::kBadNumbers, Missing(denied), true,
       "cannot be made in /bbs/door by bbs (uid 9) (Permission denied): every run ends with "
       "exit code 1 at the bad-number check"},
      {"a caller record replaced whole", F::kCallerRecord, Existing("", true), false, ""},
      {"a caller record written in place", F::kCallerRecord, Existing("", false, denied), false,
       "EXITINFOPATH \"r.log\": a save cannot replace it through a temporary file by bbs (uid 9) "
       "(its folder: Permission denied), so ringstay writes the record in place"},
      {"a read-only caller record of this user's", F::kCallerRecord, Existing(denied, true), false,
       "it is read-only for bbs (uid 9), but the folder lets a save replace it whole"},
      {"a caller record it may not write", F::kCallerRecord, Existing(denied, false, denied), true,
       "it may not be written by bbs (uid 9) (Permission denied): the save of a validated "
       "caller's upgrade, or of a twit, ends the run with exit code 1"},
      {"a caller record that is missing", F::kCallerRecord, Missing(denied), false, ""},
      {"a text log still to be made", F::kTextLog, Missing(), false, ""},
      {"a text log it may only read", F::kTextLog, Existing(denied, false), true,
       "TEXTLOG \"r.log\": it may not be written by bbs (uid 9) (Permission denied): every run "
       "verified by text ends with exit code 1 before a code is sent"},
      {"a text log it may not read", F::kTextLog, Existing(denied, false, "", denied), true,
       "TEXTLOG \"r.log\": it cannot be read by bbs (uid 9) (Permission denied)"},
      {"a text log no run can make", F::kTextLog, Missing(denied), true,
       "cannot be made in /bbs/door by bbs (uid 9) (Permission denied): every run verified by "
       "text ends with exit code 1 before a code is sent"},
  };
  const char* keywords[] = {"LOGPATH", "USERDIR", "BADNUMBER", "EXITINFOPATH", "TEXTLOG"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CheckFinding> findings =
        WriteFindings(c.file, keywords[static_cast<int>(c.file)], "r.log", c.access, "bbs (uid 9)");
    if (c.text.empty()) {
      EXPECT_TRUE(findings.empty()) << findings[0].text;
      continue;
    }
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].warning, c.warning);
    EXPECT_NE(findings[0].text.find(c.text), std::string::npos) << findings[0].text;
  }
}

}  // namespace
}  // namespace ringstay
