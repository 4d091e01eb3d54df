// Loading and saving the caller record in each layout the hosts write.
#include "io/caller_record_file.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include "fixtures/scenario.h"
#include "io/run_end.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Where the hosts' own record definitions put each field; written out here rather than
// taken from the program's table, so that a wrong offset there shows.
struct Offsets {
  // The offset of a text field is that of its length byte; the characters start one byte later.
  size_t password;  // plain text, 0 for none
  size_t crc;       // 0 for none
  size_t dataPhone;
  size_t homePhone;
  // Counts the characters without the length byte: in the first two layouts below, 319 + 1 + 12
  // gives 332, where the home phone starts.
  size_t phoneWidth;
  // The first of four flag bytes in a row, one for each set.
  size_t flags;
  size_t level;
  size_t time;
  size_t user;
};

constexpr Offsets kRa1{303, 0, 319, 332, 12, 361, 373, 435, 445};
// Same places as RemoteAccess 1.x, but with no password field to look for.
constexpr Offsets kQuickBbs{0, 0, 319, 332, 12, 361, 373, 435, 445};
// The four CRC bytes at 624 end just before the data phone at 628, and 628 + 1 + 15 gives the home
// phone at 644.
constexpr Offsets kRa2{0, 624, 628, 644, 15, 677, 691, 1293, 1299};

// Writes a length byte and then exactly `width` characters padded with spaces, so the field takes
// width + 1 bytes. `text` must not be longer than `width`, because the length byte is taken from
// its full size. "John Smith" at 241 with width 35 becomes the length 10, ten characters and 25
// spaces, ending at byte 276.
void PutText(std::string& bytes, size_t at, size_t width, const std::string& text) {
  bytes[at] = static_cast<char>(text.size());
  for (size_t i = 0; i < width; ++i) bytes[at + 1 + i] = i < text.size() ? text[i] : ' ';
}

// Low byte first: 513 is 0x0201 and is stored as 01 02.
void PutWord(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// A record of `size` bytes with the fields at `o` and a pattern everywhere else.
std::string Fixture(size_t size, const Offsets& o) {
  // The pattern has to go in before the fields, which overwrite their own places; what remains of
  // it reveals a write that strays.
  std::string bytes = PatternBytes(size);
  PutWord(bytes, 0, 2400);
  PutText(bytes, 241, 35, "John Smith");
  PutText(bytes, 277, 25, "Springfield");
  if (o.password != 0) PutText(bytes, o.password, 15, "Secret");
  if (o.crc != 0) {
    // Low byte first again, so the file holds 85 7A 34 A8.
    for (size_t i = 0; i < 4; ++i) bytes[o.crc + i] = static_cast<char>(0xA8347A85u >> (8 * i));
  }
  PutText(bytes, o.dataPhone, o.phoneWidth, "555-123-4567");
  PutText(bytes, o.homePhone, o.phoneWidth, "555-987-6543");
  // The values 0xF0 to 0xF3 differ from set to set and have the top bit on, so a mixed-up set or a
  // sign-extended byte fails the comparison.
  for (size_t set = 0; set < 4; ++set) bytes[o.flags + set] = static_cast<char>(0xF0 + set);
  PutWord(bytes, o.level, 10);
  PutWord(bytes, o.time, 30);
  // Both bytes of 513 count and they differ: read in the wrong order they would give 258.
  PutWord(bytes, o.user, 513);
  return bytes;
}

class RecordFileTest : public ::testing::Test {
 protected:
  int Ends(void (*routine)(Spine&, CallerRecord&)) {
    return ExitCodeOf([&] { routine(p.io, p.record); });
  }
  int EndsLoading() {
    return ExitCodeOf([&] { LoadCallerRecord(p.io, p.record); });
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(m.dir.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
    }
    return names;
  }

  // Must stay above `p`, whose initialiser refers to it: members are built in the order of their
  // declaration.
  FakeMachine m;
  Program p{m.machine};
};

// Every layout: the fields read from their own offsets, and a save that changes the
// upgraded fields there and not one byte more, the file's length included.
TEST_F(RecordFileTest, EachLayoutIsReadAndWrittenAtItsOwnOffsets) {
  // The sizes probe the borders between layouts: 1492 bytes is still QuickBBS-style while 1493 is
  // RemoteAccess 1.x, and 2000 and 2400 show that a file longer than its layout's record is
  // accepted.
  const struct {
    size_t size;
    const Offsets& offsets;
    RecordLayout layout;
    const char* description;
  } cases[] = {
      {1493, kRa1, RecordLayout::kRemoteAccess1, "RemoteAccess 1.x record, 1493 bytes"},
      {2000, kRa1, RecordLayout::kRemoteAccess1, "RemoteAccess 1.x record, 2000 bytes"},
      {903, kQuickBbs, RecordLayout::kQuickBbs, "QuickBBS-style record, 903 bytes"},
      {452, kQuickBbs, RecordLayout::kQuickBbs, "QuickBBS-style record, 452 bytes"},
      {1492, kQuickBbs, RecordLayout::kQuickBbs, "QuickBBS-style record, 1492 bytes"},
      {2363, kRa2, RecordLayout::kRemoteAccess2, "RemoteAccess 2.x record, 2363 bytes"},
      {2400, kRa2, RecordLayout::kRemoteAccess2, "RemoteAccess 2.x record, 2400 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // A machine and program of its own for each case, so that no record, changed field or file
    // carries over from the case before.
    FakeMachine machine;
    Program run{machine.machine};
    const Offsets& o = c.offsets;
    const std::string original = Fixture(c.size, o);
    machine.WriteFile("exitinfo.bbs", original);
    LoadCallerRecord(run.io, run.record);

    const CallerRecord& record = run.record;
    EXPECT_EQ(record.layout, c.layout);
    EXPECT_EQ(DescribeRecord(record), c.description);
    EXPECT_EQ(record.baud(), 2400);
    EXPECT_EQ(record.callerName(), "John Smith");
    EXPECT_EQ(record.location(), "Springfield");
    EXPECT_EQ(record.password(), o.password != 0 ? "Secret" : "");
    EXPECT_EQ(record.fields.passwordCrc, o.crc != 0 ? 0xA8347A85u : 0u);
    EXPECT_EQ(record.dataPhone(), "555-123-4567");
    EXPECT_EQ(record.homePhone(), "555-987-6543");
    for (int set = 0; set < 4; ++set) EXPECT_EQ(record.flags(set), 0xF0 + set);
    EXPECT_EQ(record.securityLevel(), 10);
    EXPECT_EQ(record.timeLimit(), 30);
    EXPECT_EQ(record.userRecordNumber(), 513);

    // Sets 1 and 2 are left alone on purpose: their bytes must still be 0xF1 and 0xF2 after the
    // save, which shows that sets are written singly.
    run.record.setFlags(0, 0x11);
    run.record.setFlags(3, 0x44);
    run.record.setSecurityLevel(50);
    run.record.setTimeLimit(60);
    // These 18 digits fit neither phone width, so the save has to cut them: 555000111122 at width
    // 12 and 555000111122223 at width 15.
    run.record.setDataPhone("555000111122223333");
    SaveCallerRecord(run.io, run.record);

    std::string expected = original;
    expected[o.flags] = 0x11;
    expected[o.flags + 3] = 0x44;
    PutWord(expected, o.level, 50);
    PutWord(expected, o.time, 60);
    PutText(expected, o.dataPhone, o.phoneWidth,
            std::string("555000111122223333").substr(0, o.phoneWidth));
    const std::string saved = machine.ReadFile("exitinfo.bbs");
    // The sizes must match before the loop below may index both strings by the same position.
    ASSERT_EQ(saved.size(), original.size());
    for (size_t i = 0; i < saved.size(); ++i) {
      // Stops at the first wrong byte, whose position can be looked up in the offsets above.
      ASSERT_EQ(saved[i], expected[i]) << "byte " << i;
    }
  }
}

// Only the fields the run changed are written: an unchanged field keeps the bytes the
// file holds now, even where the record in memory holds others.
TEST_F(RecordFileTest, SaveWritesOnlyTheChangedFields) {
  const std::string original = Fixture(2363, kRa2);
  m.WriteFile("exitinfo.bbs", original);
  LoadCallerRecord(p.io, p.record);
  p.record.fields.timeLimit = 999;  // not through the setter: not a change of the run
  p.record.setFlags(1, 0x22);
  SaveCallerRecord(p.io, p.record);
  std::string expected = original;
  // 677 is where kRa2 keeps its flags, so this is set 1; the time limit stays at the 30 from the
  // fixture.
  expected[677 + 1] = 0x22;
  EXPECT_EQ(m.ReadFile("exitinfo.bbs"), expected);
}

// The lengths cover an empty file, a stub and one byte under the smallest layout. Loading must
// refuse them before decoding, with the same reason on the screen and in the log.
TEST_F(RecordFileTest, TooShortAFileEndsTheRunWithCodeOne) {
  const struct {
    size_t size;
    std::string reason;
  } cases[] = {
      {0, "exitinfo.bbs is empty: it holds no caller record"},
      {10,
       "exitinfo.bbs holds 10 bytes, too few for a caller record (the smallest layout has "
       "452)"},
      {451,
       "exitinfo.bbs holds 451 bytes, too few for a caller record (the smallest layout "
       "has 452)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    FakeMachine machine;
    Program run{machine.machine};
    run.settings.LOGPATH = "rg.log";
    run.settings.loggingOn = true;
    // A prefix of a well-formed record, so that its length is the only thing wrong with it.
    const std::string file = Fixture(1493, kRa1).substr(0, c.size);
    machine.WriteFile("exitinfo.bbs", file);
    EXPECT_EQ(ExitCodeOf([&] { LoadCallerRecord(run.io, run.record); }), 1);
    EXPECT_TRUE(Contains(machine.screen.shown(), "\r\n" + c.reason + "\r\n"));
    EXPECT_TRUE(
        Contains(machine.screen.shown(), "Ringstay is aborting... Please notify the Sysop."));
    EXPECT_TRUE(Contains(machine.ReadFile("rg.log"), "RGST ERROR: " + c.reason + "\r\n"));
    EXPECT_EQ(machine.ReadFile("exitinfo.bbs"), file);
  }
}

// The host wrote the file again while the door ran, for this caller or another: any
// difference from what the run read, in size or content, and in either kind of file,
// keeps the upgrade out of it.
TEST_F(RecordFileTest, ARecordThatChangedSinceItWasReadIsNotWritten) {
  const auto doorSys = [](const std::string& name, int count) {
    std::string text = "COM1:\r\n2400\r\n";
    for (int line = 3; line <= count; ++line) {
      text += (line == 10 ? name : line == 14 ? std::string("Hunter2") : std::to_string(line)) +
              "\r\n";
    }
    return text;
  };
  std::string otherCaller = Fixture(1493, kRa1);
  PutText(otherCaller, 241, 35, "Jane Smith");  // the same size, another caller
  const struct {
    const char* what;
    std::string name;
    std::string read;
    std::string written;
  } cases[] = {
      {"EXITINFO.BBS grown", "exitinfo.bbs", Fixture(903, kQuickBbs), Fixture(1493, kRa1)},
      {"EXITINFO.BBS for another caller", "exitinfo.bbs", Fixture(1493, kRa1), otherCaller},
      {"DOOR.SYS of 40 lines for another", "door.sys", doorSys("John Smith", 52),
       doorSys("Jane Doe", 40)},
      {"DOOR.SYS of 10 lines", "door.sys", doorSys("John Smith", 52), doorSys("John Smith", 10)},
      {"DOOR.SYS the same size for another", "door.sys", doorSys("John Smith", 52),
       doorSys("Jane Smith", 52)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine machine;
    Program run{machine.machine};
    run.settings.LOGPATH = "rg.log";
    run.settings.loggingOn = true;
    run.settings.EXITINFOPATH = c.name;
    machine.WriteFile(c.name, c.read);
    LoadCallerRecord(run.io, run.record);
    machine.WriteFile(c.name, c.written);
    run.record.setSecurityLevel(50);
    run.record.setFlags(0, 0xFF);

    EXPECT_EQ(ExitCodeOf([&] { SaveCallerRecord(run.io, run.record); }), 1);

    const std::string reason = c.name + " changed since it was read; not updated";
    EXPECT_TRUE(Contains(machine.screen.shown(), "\r\n" + reason + "\r\n"))
        << machine.screen.shown();
    EXPECT_TRUE(Contains(machine.ReadFile("rg.log"), "RGST ERROR: " + reason + "\r\n"));
    EXPECT_EQ(machine.ReadFile(c.name), c.written);
  }
}

TEST_F(RecordFileTest, LongerFileKeepsItsTail) {
  // The tail includes 0x1A, the DOS end-of-file mark, and 0xFF, which handling the file as text
  // could drop or alter.
  const std::string tail = "record two and more\r\n\x1A\xFF";
  m.WriteFile("EXITINFO.BBS", ExitInfoBytes(CallerSpec{}, RecordLayout::kRemoteAccess2) + tail);
  LoadCallerRecord(p.io, p.record);  // found without regard to case
  p.record.setSecurityLevel(99);
  SaveCallerRecord(p.io, p.record);
  const std::string saved = m.ReadFile("EXITINFO.BBS");
  // The record in front of the tail fills the largest layout, so the tail begins exactly where the
  // save stops reading and replacing.
  ASSERT_EQ(saved.size(), kLargestRecordSize + tail.size());
  EXPECT_EQ(saved.substr(kLargestRecordSize), tail);
  EXPECT_EQ(RecordOf(saved).securityLevel(), 99);
  EXPECT_FALSE(m.HasFile("exitinfo.bbs")) << "the file keeps its own name";
}

TEST_F(RecordFileTest, LoadReadsTheFileNamedAtThatMoment) {
  CallerSpec other;
  other.name = "Jane Doe";
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  // A different layout from the first file, so the second load has to replace the layout along
  // with the fields.
  m.WriteFile("node2.bbs", ExitInfoBytes(other, RecordLayout::kRemoteAccess2));
  LoadCallerRecord(p.io, p.record);
  EXPECT_EQ(p.record.callerName(), "John Smith");
  p.settings.EXITINFOPATH = "NODE2.BBS";
  LoadCallerRecord(p.io, p.record);
  EXPECT_EQ(p.record.callerName(), "Jane Doe");
  EXPECT_EQ(p.record.layout, RecordLayout::kRemoteAccess2);
}

TEST_F(RecordFileTest, ASaveKeepsTheRunsEarlierChanges) {
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(CallerSpec{}));
  LoadCallerRecord(p.io, p.record);
  p.record.setDataPhone("5557654321");
  p.record.setTimeLimit(60);
  // Zero is a real level and must be saved as a change, not taken for a field that was never set.
  p.record.setSecurityLevel(0);
  SaveCallerRecord(p.io, p.record);
  const CallerRecord saved = RecordOf(m.ReadFile("exitinfo.bbs"));
  EXPECT_EQ(saved.securityLevel(), 0);
  EXPECT_EQ(saved.dataPhone(), "5557654321");
  EXPECT_EQ(saved.timeLimit(), 60);
}

TEST_F(RecordFileTest, MissingFileEndsTheRunWithCodeOne) {
  // The save runs with a record that was never loaded; that does not matter, because the missing
  // file ends the run before the layout is looked at.
  for (bool loading : {true, false}) {
    // Clears the first pass's text, which would otherwise satisfy the checks of the second.
    m.screen.ForgetShown();
    EXPECT_EQ(loading ? EndsLoading() : Ends(&SaveCallerRecord), 1);
    EXPECT_TRUE(Contains(m.screen.shown(), "\r\nCould not open exitinfo.bbs - aborting run.\r\n"));
    EXPECT_TRUE(Contains(m.screen.shown(), "Ringstay is aborting... Please notify the Sysop."));
    EXPECT_FALSE(m.HasFile("exitinfo.bbs"));
  }
}

// A write that fails half-way (a full disk) leaves the file as it was and no temporary
// file behind.
TEST_F(RecordFileTest, FailedSaveLeavesTheFileUntouched) {
  for (RecordLayout layout : {RecordLayout::kRemoteAccess1, RecordLayout::kRemoteAccess2}) {
    SCOPED_TRACE(static_cast<int>(layout));
    const std::string original = ExitInfoBytes(CallerSpec{}, layout) + "tail";
    m.WriteFile("exitinfo.bbs", original);
    LoadCallerRecord(p.io, p.record);
    p.record.setSecurityLevel(0);
    m.screen.ForgetShown();
    m.disk.fileSizeLimit = 1000;
    const int code = Ends(&SaveCallerRecord);
    m.disk.fileSizeLimit.reset();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(m.ReadFile("exitinfo.bbs"), original);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"exitinfo.bbs"});
    EXPECT_TRUE(Contains(m.screen.shown(), "Could not write exitinfo.bbs - ")) << m.screen.shown();
  }
}

// A folder the door may not write (for root too, the fake's rights being its own): the
// record cannot be replaced, so it is written in place, whole; when the file may not be
// written either, the save fails cleanly, the file as it was and nothing beside it.
TEST_F(RecordFileTest, SaveIntoAReadOnlyFolderIsWholeOrFailsCleanly) {
  const struct {
    const char* what;
    bool fileReadOnly;
    int code;  // -1: the save went through
  } cases[] = {{"the file writable: written in place", false, -1},
               {"the file read-only too: the save fails", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = ExitInfoBytes(CallerSpec{});
    m.WriteFile("exitinfo.bbs", original);
    LoadCallerRecord(p.io, p.record);
    p.record.setSecurityLevel(0);
    m.disk.readOnlyFolders = {m.dir};
    if (c.fileReadOnly) m.disk.readOnlyFiles = {m.Path("exitinfo.bbs")};
    const int code = Ends(&SaveCallerRecord);
    m.disk.readOnlyFolders.clear();
    m.disk.readOnlyFiles.clear();
    EXPECT_EQ(code, c.code);
    if (c.fileReadOnly) {
      EXPECT_EQ(m.ReadFile("exitinfo.bbs"), original);
      EXPECT_TRUE(Contains(m.screen.shown(), "Could not write exitinfo.bbs - "))
          << m.screen.shown();
    } else {
      EXPECT_EQ(RecordOf(m.ReadFile("exitinfo.bbs")).securityLevel(), 0);
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"exitinfo.bbs"});
  }
}

// A DOOR.SYS through the same load and save: the file's name tells the layout, and a
// changed level reaches line 15 and nothing else.
TEST_F(RecordFileTest, DoorSysIsLoadedAndSavedByName) {
  std::string lines[53];
  for (int i = 1; i <= 52; ++i) lines[i] = "L" + std::to_string(i);
  lines[1] = "COM1:";
  lines[10] = "John Smith";
  lines[14] = "Hunter2";
  lines[15] = "20";
  // Captures the lines by reference, so a later call builds the text from their values at that
  // moment.
  const auto file = [&lines] {
    std::string text;
    for (int i = 1; i <= 52; ++i) text += lines[i] + "\r\n";
    return text;
  };
  p.settings.EXITINFOPATH = "door.sys";
  m.WriteFile("DOOR.SYS", file());
  LoadCallerRecord(p.io, p.record);
  EXPECT_EQ(p.record.layout, RecordLayout::kDoorSys);
  EXPECT_EQ(DescribeRecord(p.record), "DOOR.SYS record, 52 lines");
  p.record.setSecurityLevel(0);
  SaveCallerRecord(p.io, p.record);
  // Going from "20" to "0" makes the file one byte shorter, which an overwrite in place could not
  // do.
  lines[15] = "0";
  EXPECT_EQ(m.ReadFile("DOOR.SYS"), file());

  // The name still says DOOR.SYS, yet an empty file must be refused; the message uses the name as
  // set, in lower case.
  m.WriteFile("DOOR.SYS", "");
  EXPECT_EQ(EndsLoading(), 1);
  EXPECT_TRUE(Contains(m.screen.shown(), "door.sys is empty: it holds no caller record"));
}

}  // namespace
}  // namespace ringstay
