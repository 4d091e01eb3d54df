// The verified-number directory and the bad-number list as a run meets them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "phone/number_files.h"
#include "record/bad_number_list.h"
#include "scenario/phone_run.h"

namespace ringstay {
namespace {

// Puts a directory and a bad-number list on disk, takes a caller through the number steps, and
// compares exit codes, log entries and file bytes. Code 4 is a number found in the directory, 11
// one refused by the bad-number list, and 1 a file that could not be used. A directory check that
// passes leaves the file open in p.number; AppendDirectoryEntry then writes the prepared entry
// through that state and closes the file. Tests that skip RunSteps must therefore set the chosen
// number, check, prepare and append in that order.
class PhoneFiles : public PhoneRun {
 protected:
  PhoneFiles() {
    p.settings.USERDIR = "users.dat";
    p.settings.userDirOn = true;
    p.settings.BADNUMBER = "badnum.txt";
    p.settings.badNumberOn = true;
    // A list with nothing but its header refuses nobody, so a test that leaves it alone gets past
    // this check. The directory is not written here, so it is missing unless the test makes it.
    m.WriteFile("badnum.txt", BadNumberHeaderLine() + "\r\n");
  }
};

TEST_F(PhoneFiles, NumberAlreadyInTheDirectory) {
  // The second record matches although it is stored with dashes, since the comparison ignores
  // them.
  m.WriteFile("users.dat", DirectoryRecord("7771234567") + DirectoryRecord("555-123-4567"));
  PickFirstEntry();

  EXPECT_EQ(4, RunSteps());
  const std::string refusal =
      "\r\nThis Phone Number is already in use.  Please leave a note to\r\n"
      "the Sysop informing him if there is a problem.\r\n"
      "\r\nReturning you to the BBS...\r\n";
  // Without this guard a short text would make the subtraction below wrap round, and substr would
  // throw instead of failing with a clear message.
  ASSERT_GE(CallerSaw().size(), refusal.size());
  EXPECT_EQ(refusal, CallerSaw().substr(CallerSaw().size() - refusal.size()));
  EXPECT_EQ(std::vector<std::string>{"#Phone Dupe - John Smith at 5551234567"}, LogEntries());
  EXPECT_FALSE(p.number.directoryFile.isOpen());
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(PhoneFiles, LastSevenDigitsOfAnotherAreaIsADuplicate) {
  // The stored seven digits equal the end of 5561234567, and that is enough for a match whatever
  // the area code.
  m.WriteFile("users.dat", DirectoryRecord("1234567"));
  CallerSpec caller;
  caller.dataPhone = "5561234567";
  SetCaller(caller);
  PickFirstEntry();

  EXPECT_EQ(4, RunSteps());
}

TEST_F(PhoneFiles, TrailingPartialRecordIsNotCompared) {
  const std::string content =
      DirectoryRecord("9990001111") + DirectoryRecord("5551234567").substr(0, 30);
  m.WriteFile("users.dat", content);
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ(content, m.ReadFile("users.dat"));
  EXPECT_TRUE(p.number.directoryFile.isOpen());  // kept open for the append
}

TEST_F(PhoneFiles, MissingDirectoryIsCreatedEmpty) {
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  EXPECT_TRUE(m.HasFile("users.dat"));
  EXPECT_EQ("", m.ReadFile("users.dat"));
  EXPECT_TRUE(p.number.directoryFile.isOpen());
}

TEST_F(PhoneFiles, LargeDirectoryIsSearchedToItsLastRecord) {
  // More records than one read takes, so the match lies in a later block.
  std::string content;
  // These fill 1,200,000 bytes with numbers ending in 1000000 to 1019999, so none shares its last
  // seven digits with 5551234567 and the match can come only from the record added after them.
  for (int i = 0; i < 20000; ++i) content += DirectoryRecord("999" + std::to_string(1000000 + i));
  content += DirectoryRecord("5551234567");
  m.WriteFile("users.dat", content);
  PickFirstEntry();

  EXPECT_EQ(4, RunSteps());
}

TEST_F(PhoneFiles, DirectoryThatCannotBeOpened) {
  p.settings.USERDIR = "nofolder/users.dat";
  PickFirstEntry();

  EXPECT_EQ(1, RunSteps());
  EXPECT_NE(std::string::npos,
            CallerSaw().find("\a\r\nRingstay is aborting... Please notify the Sysop.\r\n"));
  EXPECT_EQ((std::vector<std::string>{"!ABORTED - ", " ERROR: nofolder/users.dat - " +
                                                         m.Path("nofolder/users.dat") +
                                                         ": open: No such file or directory"}),
            LogEntries());
}

TEST_F(PhoneFiles, BadNumberLineRefusesTheNumber) {
  m.WriteFile("badnum.txt", BadNumberHeaderLine() + "\r\n7770000000\r\n4567\r\n");
  PickFirstEntry();

  EXPECT_EQ(11, RunSteps());
  const std::string refusal =
      "\r\nYour number has been flagged as a BAD number...\r\n"
      "\a\r\nRingstay is aborting... Please notify the Sysop.\r\n";
  ASSERT_GE(CallerSaw().size(), refusal.size());
  EXPECT_EQ(refusal, CallerSaw().substr(CallerSaw().size() - refusal.size()));
  EXPECT_EQ((std::vector<std::string>{
                "!ABORTED - John Smith at 5551234567", " ERROR: Bad Number Detection",
                " badnum.txt:3: the line 4567 refuses every number that ends in it"}),
            LogEntries());
  EXPECT_FALSE(m.fossil.isOpen);
}

TEST_F(PhoneFiles, RefusalNamesTheEmptyLineThatMatched) {
  // An empty line refuses every caller; the log tells the sysop where it is.
  m.WriteFile("badnum.txt", BadNumberHeaderLine() + "\r\n7770000000\r\n\r\n4567\r\n");
  PickFirstEntry();

  EXPECT_EQ(11, RunSteps());
  // Stops the test here if entries are missing, since the next line indexes the third.
  ASSERT_EQ(3u, LogEntries().size());
  EXPECT_EQ(" badnum.txt:3: an empty line refuses every number", LogEntries()[2]);
}

TEST(PhoneBadNumbers, WhichFilesRefuseTheNumber) {
  // A line refuses the number when the number ends in it. So 1234, which occurs only in the middle
  // of 5551234567, lets it pass, and so does a line longer than the number.
  const struct {
    const char* content;
    int code;
  } kCases[] = {
      {"5551234567\r\n", 11},
      {"1234\r\n9999\r\n", -1},
      {"\r\n", 11},  // an empty line refuses every number
      {"777\r\n\r\n888\r\n", 11},
      {"555-123-4567\r\n555-1234\r\n", -1},  // dashes never match
      {"12345678901234567890\r\n", -1},
      {"", -1},      // zero bytes match nothing
      {"4567", 11},  // a last line without its line end
      {"9999\r\n\x1a"
       "4567\r\n",
       -1},  // nothing after a Ctrl-Z
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    PhoneSession run;
    run.p.settings.BADNUMBER = "badnum.txt";
    run.p.settings.badNumberOn = true;
    run.m.WriteFile("badnum.txt", c.content);
    run.PickFirstEntry();
    EXPECT_EQ(c.code, run.RunSteps());
    // The check leaves an existing file as it is; even an empty one gets no header.
    EXPECT_EQ(c.content, run.m.ReadFile("badnum.txt"));
  }
}

TEST_F(PhoneFiles, MissingBadNumberFileIsCreatedWithItsHeader) {
  std::remove(m.Path("badnum.txt").c_str());
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  // Spelled out in full, so a change to the text that BadNumberHeaderLine returns fails here.
  EXPECT_EQ("%%% Ringstay 1.28R  -  Bad Number Control File %%%\r\n", m.ReadFile("badnum.txt"));
  EXPECT_TRUE(LogEntries().empty());
}

TEST_F(PhoneFiles, BadNumberFileThatCannotBeCreated) {
  p.settings.BADNUMBER = "nofolder/badnum.txt";
  PickFirstEntry();

  EXPECT_EQ(1, RunSteps());
  EXPECT_EQ((std::vector<std::string>{"!ABORTED - ", " ERROR: nofolder/badnum.txt - " +
                                                         m.Path("nofolder/badnum.txt") +
                                                         ": open: No such file or directory"}),
            LogEntries());
}

TEST_F(PhoneFiles, BadNumberListThatCannotBeReadIsNotTakenForMissing) {
  std::remove(m.Path("badnum.txt").c_str());
  std::filesystem::create_directory(m.Path("badnum.txt"));
  PickFirstEntry();

  EXPECT_EQ(1, RunSteps());
  EXPECT_NE(std::string::npos, OperatorSaw().find("\r\nbadnum.txt: cannot be read\r\n"));
  EXPECT_EQ(
      (std::vector<std::string>{"!ABORTED - ", " ERROR: badnum.txt - badnum.txt: cannot be read"}),
      LogEntries());
}

TEST_F(PhoneFiles, ChecksAreSkippedWhenNotConfigured) {
  p.settings.userDirOn = false;
  p.settings.badNumberOn = false;
  // Both files would refuse this caller, with 4 or 11, so -1 shows that neither was consulted.
  m.WriteFile("users.dat", DirectoryRecord("5551234567"));
  m.WriteFile("badnum.txt", "4567\r\n");
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  EXPECT_FALSE(p.number.directoryFile.isOpen());
}

TEST_F(PhoneFiles, EntryIsPreparedAndAppendedAfterTheLastWholeRecord) {
  const std::string existing =
      DirectoryRecord("7770001111") + DirectoryRecord("7770002222") + DirectoryRecord("7770003333");
  m.WriteFile("users.dat", existing);
  PickFirstEntry();
  ASSERT_EQ(-1, RunSteps());

  RecordNumber(p.io, p.number);
  ReleaseDirectory(p.number);

  const std::string file = m.ReadFile("users.dat");
  ASSERT_EQ(240u, file.size());
  EXPECT_EQ(existing, file.substr(0, 180));
  const std::string entry = file.substr(180);
  EXPECT_EQ("5551234567  ", entry.substr(0, 12));
  EXPECT_EQ(std::string(1, 10) + "John Smith" + std::string(25, ' '), entry.substr(12, 36));
  EXPECT_EQ("03-05-26", entry.substr(48, 8));
  EXPECT_EQ(std::string("\x2a\x00\x00\x00", 4), entry.substr(56, 4));  // record 42, spare 0
  EXPECT_FALSE(p.number.directoryFile.isOpen());
}

TEST_F(PhoneFiles, AppendWritesAfterTheLastWholeRecord) {
  // A partial record at the end is what a write that never finished left behind: the
  // new record takes its place, and nothing of it stays behind the new record.
  const struct {
    size_t length;
    size_t writtenAt;
    size_t record;
  } kCases[] = {{0, 0, 1}, {60, 60, 2}, {170, 120, 3}, {190, 180, 4}, {600, 600, 11}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    PhoneSession run;
    run.p.settings.USERDIR = "users.dat";
    run.p.settings.userDirOn = true;
    const std::string before(c.length, 'x');
    run.m.WriteFile("users.dat", before);
    run.PickFirstEntry();
    ASSERT_EQ(-1, run.RunSteps());
    RecordNumber(run.p.io, run.p.number);
    ReleaseDirectory(run.p.number);
    const std::string file = run.m.ReadFile("users.dat");
    EXPECT_EQ(c.writtenAt, (c.record - 1) * 60);
    ASSERT_EQ(c.writtenAt + 60, file.size());
    EXPECT_EQ(before.substr(0, c.writtenAt), file.substr(0, c.writtenAt));
    EXPECT_EQ(run.p.number.directoryEntry.Bytes(), file.substr(c.writtenAt));
  }
}

TEST_F(PhoneFiles, EntryFieldsCutAndDated) {
  m.clock.Set(1999, 12, 31, 23, 59, 0);
  p.number.chosenNumber = "5551234567890";
  PrepareDirectoryEntry(p.io, p.number);

  const std::string entry = p.number.directoryEntry.Bytes();
  EXPECT_EQ("555123456789", entry.substr(0, 12));  // thirteen digits keep twelve
  EXPECT_EQ("12-31-99", entry.substr(48, 8));
}

TEST_F(PhoneFiles, VoiceLockoutAppendsTheNumber) {
  p.number.chosenNumber = "5551234567";
  AppendBadNumber(p.io, p.number);
  EXPECT_EQ(BadNumberHeaderLine() + "\r\n5551234567\r\n", m.ReadFile("badnum.txt"));

  m.WriteFile("badnum.txt", "1234");  // a sysop's last line without its line end
  AppendBadNumber(p.io, p.number);
  // The missing line end is supplied first; otherwise the two numbers would run together as
  // 12345551234567.
  EXPECT_EQ("1234\r\n5551234567\r\n", m.ReadFile("badnum.txt"));
}

TEST_F(PhoneFiles, VoiceLockoutGoesBeforeACtrlZ) {
  // A list saved by an editor that ends its files with a Ctrl-Z: nothing after it is
  // read, so the number takes the Ctrl-Z's place and the next check refuses it.
  const struct {
    std::string list;
    std::string expected;
  } kCases[] = {
      {"7771234\r\n\x1a", "7771234\r\n5551234567\r\n\x1a"},
      {"7771234\x1a", "7771234\r\n5551234567\r\n\x1a"},
      {"\x1a", "5551234567\r\n\x1a"},
      // What lay behind the mark was never part of the list.
      {"7771234\r\n\x1aold tail that is long enough",
       "7771234\r\n5551234567\r\n\x1at is long enough"},
  };
  for (const auto& row : kCases) {
    // Printed in escaped form, since the lists contain control characters.
    SCOPED_TRACE(testing::PrintToString(row.list));
    PhoneSession session;
    session.p.settings.BADNUMBER = "badnum.txt";
    session.p.settings.badNumberOn = true;
    session.p.number.chosenNumber = "5551234567";
    session.m.WriteFile("badnum.txt", row.list);
    // The number, its line end and a new Ctrl-Z take 13 bytes and are written over what was there
    // without cutting the file. In the last row they cover the old mark and "old tail tha", so "t
    // is long enough" stays behind the new mark.
    AppendBadNumber(session.p.io, session.p.number);
    EXPECT_EQ(row.expected, session.m.ReadFile("badnum.txt"));
    // The caller's first menu entry is the number just added, so the same session now has to be
    // refused by its own line.
    session.Answer(kMenuPrompt1, "1\r");
    EXPECT_EQ(11, session.RunSteps());
  }
}

}  // namespace
}  // namespace ringstay
