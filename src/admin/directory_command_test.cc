// The directory commands on a small directory with a partial record at its end.
#include "admin/directory_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "admin/admin_test_support.h"
#include "admin/directory_records.h"

namespace ringstay {
namespace {

// Runs the `dir` command end to end on a fake machine whose directory holds three whole 60-byte
// records and 17 loose bytes, then checks exit status, output and the bytes left on disk. The
// fixture keeps the starting records and tail as strings, so a test states the expected file as
// slices of them: the first 120 bytes are records 1 and 2. Status 0 means done, 1 a refusal, a
// number not found or a partial record, and 2 a configuration that gives no directory.
std::string Record(const std::string& phone, const std::string& name, const std::string& date,
                   uint16_t userRecord) {
  return MakeDirectoryEntry(phone, DirectoryNameField(name), date, userRecord).Bytes();
}

class DirectoryTool : public ::testing::Test {
 protected:
  DirectoryTool() {
    // The three phones are written in the three ways the matching has to handle: ten digits, ten
    // with hyphens, and seven. User record 258 is 0x0102, so reading its two bytes in the wrong
    // order would list 513.
    records = Record("5551234567", "Jane Caller", "03-07-91", 12) +
              Record("555-123-9999", "Hand Written", "01-02-93", 3) +
              Record("1234567", "Seven Digits", "12-31-99", 258);
    // Twelve bytes of phone, a length byte of 4 and four of name make 17. A hex escape takes in
    // every hex digit after it; it ends here because P is not one.
    tail = "5559990000  \x04Part";  // 17 bytes of a record cut short
    machine.WriteFile("users.dir", records + tail);
    // The keyword is in lower case here and in capitals in the tool's message, so tests that name
    // no file also depend on its case not mattering.
    machine.WriteFile("rg.cfg", "SYSOPNAME Jane\r\nuserdir users.dir\r\n");
  }
  ToolRun Dir(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "dir");
    return RunTool(machine, arguments);
  }
  std::string Directory() const { return machine.ReadFile("users.dir"); }

  FakeMachine machine;
  std::string records;
  std::string tail;
};

TEST_F(DirectoryTool, ListShowsEveryRecordAndNotesThePartialOne) {
  const ToolRun run = Dir({"list"});
  // All three records are listed, yet the status is 1 because of the partial record; the whole
  // file in the next test gives 0.
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string expected[] = {
      "users.dir: 3 records\n",
      "    1  5551234567    Jane Caller                          03-07-91  12\n",
      "    2  555-123-9999  Hand Written                         01-02-93  3\n",
      "    3  1234567       Seven Digits                         12-31-99  258\n",
      "users.dir: a partial record of 17 bytes follows record 3\n",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
}

TEST_F(DirectoryTool, TheFileComesFromTheConfigurationOrFromFile) {
  machine.WriteFile("other.dir", Record("4165550000", "Other", "01-01-20", 1));
  ToolRun run = Dir({"list", "--file", machine.Path("other.dir")});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("4165550000"), std::string::npos);

  // Here the option comes before the word "list" and further down after it, so both orders must
  // parse.
  run = Dir({"--config", "none.cfg", "list"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("none.cfg cannot be read"), std::string::npos) << run.err;

  machine.WriteFile("bare.cfg", "SYSOPNAME Jane\r\n");
  run = Dir({"list", "--config", "bare.cfg"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("bare.cfg has no USERDIR line: give --file FILE"), std::string::npos);
}

TEST_F(DirectoryTool, FindUsesTheProgramsDuplicateRules) {
  // By these rows a seven-digit number on either side is compared with the last seven digits of
  // the other, while two ten-digit numbers must agree in full: 5561234567 finds 1234567 but not
  // 5551234567.
  const struct {
    std::string number;
    std::vector<std::string> found;  // the phones of the matching records
  } cases[] = {
      {"5551234567", {"5551234567", "1234567"}}, {"555-123-4567", {"5551234567", "1234567"}},
      {"1234567", {"5551234567", "1234567"}},    {"5561234567", {"1234567"}},
      {"5551239999", {"555-123-9999"}},          {"4165550000", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.number);
    const ToolRun run = Dir({"find", row.number});
    if (row.found.empty()) {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.out.find("no record makes " + row.number + " a duplicate"), std::string::npos);
      continue;
    }
    EXPECT_EQ(run.status, 0);
    // A summary line, the header, then one line a record.
    EXPECT_EQ(CountOf(run.out, "\n") - 2, static_cast<int>(row.found.size())) << run.out;
    // The blanks around the phone matter: a bare 1234567 would also be found inside 5551234567.
    for (const std::string& phone : row.found) {
      EXPECT_NE(run.out.find("  " + phone + " "), std::string::npos) << run.out;
    }
  }
}

TEST_F(DirectoryTool, RemoveTakesOnlyExactNumbersAndKeepsTheRestAndTheTail) {
  ToolRun run = Dir({"remove", "1234567"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("removed 1 record\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("users.dir: 2 records remain\n"), std::string::npos) << run.out;
  // 1234567 also makes 5551234567 a duplicate, but only record 3 goes. Two records of 60 bytes
  // stay, and the tail moves up behind them.
  EXPECT_EQ(Directory(), records.substr(0, 120) + tail);

  // A hand-written number matches when written either way.
  run = Dir({"remove", "(555)1239999"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("users.dir: 1 record remains\n"), std::string::npos) << run.out;
  EXPECT_EQ(Directory(), records.substr(0, 60) + tail);
}

// Before ringstay's first directory check there is no file: an empty directory, which
// the reading commands report as such and remove does not create.
TEST_F(DirectoryTool, ADirectoryNotYetCreatedHoldsNoRecords) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string said;
  } cases[] = {
      {{"list"}, 0, "new.dir: 0 records (there is no such file yet)\n"},
      {{"find", "5551234567"},
       1,
       "new.dir: no record makes 5551234567 a duplicate (there is no such file yet)\n"},
      {{"remove", "5551234567"},
       1,
       "new.dir: no record holds 5551234567; nothing was removed (there is no such file yet)\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.said);
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"--file", "new.dir"});
    const ToolRun run = Dir(arguments);
    EXPECT_EQ(run.status, row.status) << run.err;
    // The whole output is compared, so a missing file must give this one line and no header.
    EXPECT_EQ(run.out, row.said);
    EXPECT_FALSE(machine.HasFile("new.dir"));
  }
}

TEST_F(DirectoryTool, RemoveOfAnAbsentNumberChangesNothing) {
  const ToolRun run = Dir({"remove", "5561234567"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("no record holds 5561234567"), std::string::npos);
  // It names the record that makes it a duplicate, which remove leaves alone.
  EXPECT_NE(run.out.find("    3  1234567 "), std::string::npos) << run.out;
  EXPECT_EQ(Directory(), records + tail);
}

TEST_F(DirectoryTool, AddWritesOneWholeRecordAfterTheLastWholeOne) {
  const ToolRun run =
      Dir({"add", "416-555-0000", "New Caller", "12-31-99", "--user-record", "513"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("added record 4"), std::string::npos) << run.out;
  const std::string after = Directory();
  // The file had 180 + 17 = 197 bytes. The new record starts at 180, over the partial one, so the
  // result is 4 * 60 = 240 and not 257.
  ASSERT_EQ(after.size(), 240u);
  EXPECT_EQ(after.substr(0, 180), records);
  // The expected record adds up to 60 bytes: 12 of phone without hyphens, the length byte 10, the
  // name padded to 35, 8 of date and 4 at the end.
  std::string expected = "4165550000  ";
  expected += '\x0A';
  expected += "New Caller" + std::string(25, ' ') + "12-31-99";
  // 513 is 0x0201, stored low byte first as 01 02. The explicit length 4 keeps the two zero bytes,
  // where a plain C string would stop at the first.
  expected += std::string("\x01\x02\x00\x00", 4);
  EXPECT_EQ(after.substr(180), expected);
}

TEST_F(DirectoryTool, AddAppendsToAWholeFileAndDatesToday) {
  // Replaces the fixture's file by one without a tail, so this add has nothing to overwrite.
  machine.WriteFile("users.dir", records);
  const ToolRun run = Dir({"add", "41655500001234", "Long Number"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("stored as its first 12 digits"), std::string::npos);
  const std::string after = Directory();
  ASSERT_EQ(after.size(), 240u);
  EXPECT_EQ(after.substr(0, 180), records);
  EXPECT_EQ(after.substr(180, 12), "416555000012");
  // The date lies at 180 + 12 + 1 + 35 = 228. None was given, so it is the test machine's today.
  EXPECT_EQ(after.substr(228, 8), "03-05-26");
}

TEST_F(DirectoryTool, AddRefusesADuplicateUnlessForced) {
  // The area code differs from record 1, but the seven-digit record 3 makes this number a
  // duplicate.
  ToolRun run = Dir({"add", "5561234567", "Second Caller"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("refused"), std::string::npos);
  EXPECT_EQ(Directory(), records + tail);

  run = Dir({"add", "5561234567", "Second Caller", "--force"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Directory().size(), 240u);
}

TEST_F(DirectoryTool, AddCreatesAMissingDirectory) {
  const ToolRun run = Dir({"add", "5551234567", "First", "--file", "new.dir"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Unlike remove, add creates the file. With no --user-record the field is 0.
  EXPECT_EQ(machine.ReadFile("new.dir"), Record("5551234567", "First", "03-05-26", 0));
}

TEST_F(DirectoryTool, ChangesWaitForTheLockAndGiveUp) {
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // POSIX record locks belong to a process and never conflict with that process's own, so the
  // holder has to be a separate one.
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Another process holds the directory, as a running session might.
    const int fd = ::open(machine.Path("users.dir").c_str(), O_RDWR);
    // The zeroed start and length make the lock cover the file from its first byte to its end,
    // however long it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool locked = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0;
    char byte = locked ? 'y' : 'n';
    // Tells the parent whether the lock was obtained, so that the tool is not started too early.
    // The child leaves by _exit, which skips the exit handlers and stream buffers copied from the
    // test process.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    // Blocks until the parent writes to the pipe; the lock lasts as long as this process keeps the
    // file open.
    if (::read(release[0], &byte, 1) < 0) ::_exit(1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');

  // Both runs finish while the child still holds the lock, so each has to give up by itself.
  const ToolRun add = Dir({"add", "4165550000", "Waiting"});
  const ToolRun remove = Dir({"remove", "5551234567"});

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  for (const ToolRun& run : {add, remove}) {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("another program holds the directory; nothing was changed"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(Directory(), records + tail);
}

TEST_F(DirectoryTool, BadArgumentsAreUsageErrors) {
  // Several rows sit just past a limit: month 13, a date without leading zeros, a name of 36
  // characters where 35 fit, and a user record above 65535.
  const std::vector<std::string> cases[] = {
      {},
      {"sort"},
      {"find"},
      {"find", "555ABC1234"},
      {"add", "5550001111"},
      {"add", "5550001111", "Name", "13-01-99"},
      {"add", "5550001111", "Name", "1-1-99"},
      {"add", "5550001111", std::string(36, 'x')},
      {"add", "5550001111", "Name", "--user-record", "70000"},
      {"list", "--force"},
      {"list", "--file", "a", "--config", "b"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    ExpectUsageError(Dir(arguments), "dir");
  }
  EXPECT_EQ(Directory(), records + tail);
}

}  // namespace
}  // namespace ringstay
