// Whole runs compared byte for byte with their transcripts from an earlier build: every
// exit code, both displays, a local caller, the hot keys during the password, the BBS's
// stop in each phase and a log that cannot be written. A run whose transcript differs
// has changed what the program does; RINGSTAY_GOLDEN_UPDATE=1 writes the transcripts
// anew, to be read as a diff before they are committed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fakes/fake_machine.h"
#include "fakes/test_config.h"
#include "fixtures/scenario.h"
#include "golden/transcript.h"
#include "io/run_end.h"

namespace ringstay {
namespace {

constexpr char kDial[] = "ATDT9876543\r\n";
constexpr char kMenu[] = "<1,2,A,E>: ";
constexpr char kPasswordPrompt[] = "carefully: ";
constexpr char kCodePrompt[] = "(Enter alone for a new one): ";

const std::vector<std::string> kBaseConfig = {
    "SYSOPNAME Pat Sysop",
    "SYSNAME1 The Test Board",
    "SYSNAME2 Springfield Node 1",
    "MAXATTEMPTS 2",
    "MODEMTIMEOUT 3",
    "USERTIMEOUT 20",
    "DIALPREFIX ATDT",
    "MODEMRESET ATZ|",
    "MODEMINIT ATE0|",
    "SLOWMODEM OFF",
    "OFFHOOK ATH1|",
    "ONHOOK ATH0|",
    "WAITTIME 1",
    "QUICKPHONE HOMEPHONE",
    "QUICKPHONE DATAPHONE",
    "AREACODE 555",
    "YOURCITYST Springfield",
    "USERDIR users.dir",
    "BADNUMBER bad.txt",
    "LOGPATH rg.log",
    "VALIDGOODBYE valid.txt",
    "INVALIDGOODBYE invalid.txt",
    "LDGOODBYE ld.txt",
    "SECLEVEL 50",
    "TIMELIMIT 90",
    "AFLAG XN-NNNN1",
    "CFLAG XXXXXXXX",
};

// One run of the table.
struct GoldenRun {
  const char* name;
  std::vector<std::string> config;  // changes to the base configuration
  std::function<void(FakeMachine&, CallerSpec&)> setUp;
  std::function<void(FakeFossil&)> script;  // the modem's and the caller's part
  std::string stopWhenSent;
  std::string commandTail;
  RecordLayout layout = RecordLayout::kRemoteAccess1;
  int stopSignal = SIGTERM;
};

// A 52-line DOOR.SYS for the caller of the other runs.
std::string DoorSys() {
  // One element more than the file has lines, so that an index equals its line number; element 0
  // is never written. Elements left unset still produce an empty line, which keeps the later ones
  // in position.
  std::string lines[53];
  lines[1] = "COM1:";
  lines[2] = "2400";
  lines[10] = "John Smith";
  lines[11] = "Springfield";
  lines[12] = "(555)9876543";
  lines[13] = "555-123-4567";
  // This password differs from the one in `CallerSpec`, so the run that uses this file types
  // "moonbeam" instead of the default "secret".
  lines[14] = "MOONBEAM";
  lines[15] = "10";
  lines[19] = "30";
  lines[23] = "ABE";
  lines[26] = "42";
  std::string file;
  for (int i = 1; i <= 52; ++i) file += lines[i] + "\r\n";
  return file;
}

// The caller answers the menu and the long-distance question and gives the go-ahead.
void ReachesTheCallBack(FakeFossil& f) {
  f.When(kMenu, "1\r").When("<Y/N>", "n\r").When("Press <ENTER>.", "\r");
}

void Answers(FakeFossil& f) {
  // Pushed as a full `Reaction` because `When` is given just a trigger and a reply. Within this
  // table the last flag is set only here, with the CONNECT reply, and the one before it only in
  // the carrier-lost run.
  f.script.push_back(FakeFossil::Reaction{kDial, "\r\nCONNECT 2400\r\n", {}, false, true});
}

void TypesPassword(FakeFossil& f, const std::string& typed = "secret\r") {
  f.When(kPasswordPrompt, typed);
}

// The script of a successful call-back, in the order of the conversation. It assumes the
// two-number menu and the default password, so runs that change either one build their script from
// the smaller helpers.
void Validates(FakeFossil& f) {
  ReachesTheCallBack(f);
  Answers(f);
  TypesPassword(f);
}

void KeyAtPassword(FakeFossil& f, uint16_t key) {
  // The operator's key is tied to the prompt rather than queued at the start, because a key
  // waiting from the beginning would be read long before the password phase.
  f.script.push_back(FakeFossil::Reaction{kPasswordPrompt, "", {key}, false, false});
}

std::vector<GoldenRun> Runs() {
  const auto none = [](FakeMachine&, CallerSpec&) {};
  const auto direct = std::vector<std::string>{"DISPLAY DIRECT"};
  return {
      {"validated", {}, none, Validates, "", ""},
      {"validated-direct", direct, none, Validates, "", ""},
      {"validated-local", direct,
       [](FakeMachine& m, CallerSpec& c) {
         c.baud = 0;
         m.keys.Type("1\rn\r\rsecret\r");
       },
       [](FakeFossil&) {}, "", ""},
      {"validated-after-edit",
       {"EDITPHONE 2", "QUICKPHONE HOMEPHONE", "-QUICKPHONE"},
       none,
       [](FakeFossil& f) {
         f.When("<1,A,E>: ", "e\r")
             .When("Enter New Phone Number: ", "555-987-6543\r")
             .When("Is this correct? ", "y\r")
             .When("<Y/N>", "n\r")
             .When("Press <ENTER>.", "\r");
         Answers(f);
         TypesPassword(f);
       },
       "",
       ""},
      {"validated-hit-any-key",
       {"HITANYKEY YES"},
       none,
       [](FakeFossil& f) {
         Validates(f);
         f.When("Hit Any Key...", "x");
       },
       "",
       ""},
      {"wrong-passwords", direct, none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
         TypesPassword(f, "guess1\r");
         TypesPassword(f, "guess2\r");
         TypesPassword(f, "guess3\r");
       },
       "", ""},
      {"no-connect",
       {},
       none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         f.When(kDial, "\r\nBUSY\r\n").When(kDial, "\r\nNO CARRIER\r\n");
       },
       "",
       ""},
      {"voice-lockout",
       {},
       none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         f.When(kDial, "\r\nVOICE\r\n");
       },
       "",
       ""},
      {"bad-number",
       {},
       [](FakeMachine& m, CallerSpec&) {
         m.WriteFile("bad.txt", "%%% bad numbers %%%\r\n5559876543\r\n");
       },
       [](FakeFossil& f) { f.When(kMenu, "1\r"); },
       "",
       ""},
      {"duplicate",
       {},
       [](FakeMachine& m, CallerSpec&) {
         std::string record = "5559876543  Jane Other";
         record.resize(60, ' ');
         m.WriteFile("users.dir", record);
       },
       [](FakeFossil& f) { f.When(kMenu, "1\r"); },
       "",
       ""},
      {"caller-aborts", direct, none, [](FakeFossil& f) { f.When(kMenu, "a\r"); }, "", ""},
      {"long-distance-refused",
       {"LONGDISTANCE NOLDCALL"},
       none,
       [](FakeFossil& f) { f.When(kMenu, "2\r").When("<Y/N>", "y\r"); },
       "",
       ""},
      {"inactivity", {"USERTIMEOUT 3"}, none, [](FakeFossil&) {}, "", ""},
      {"carrier-lost", direct, none,
       [](FakeFossil& f) {
         f.script.push_back(FakeFossil::Reaction{kMenu, "", {}, true, false});
       },
       "", ""},
      {"invalid-number",
       {"EDITPHONE 1"},
       none,
       [](FakeFossil& f) {
         f.When(kMenu, "e\r")
             .When("Enter New Phone Number: ", "555-CALL-ME\r")
             .When("Is this correct? ", "y\r");
       },
       "",
       ""},
      {"twit-at-password", direct, none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
         KeyAtPassword(f, kKeyF10);
       },
       "", ""},
      {"chat-at-password", direct, none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
         KeyAtPassword(f, kKeyF1);
         f.When("Here's Pat Sysop\r\n", "hi");
         f.script.push_back(FakeFossil::Reaction{"hi", "", {'!', 27}, false, false});
         f.When("continue!", "secret\r");
       },
       "", ""},
      {"shell-at-password",
       {"DOSSHELL YES"},
       [](FakeMachine& m, CallerSpec&) { m.environment.strings = {"COMSPEC=/bin/sh"}; },
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
         f.script.push_back(
             FakeFossil::Reaction{kPasswordPrompt, "secret\r", {kKeyF2}, false, false});
       },
       "",
       ""},
      {"missing-config",
       {},
       [](FakeMachine& m, CallerSpec&) { std::filesystem::remove(m.Path("rg.cfg")); },
       [](FakeFossil&) {},
       "",
       ""},
      {"sysopname-missing", {"-SYSOPNAME"}, none, [](FakeFossil&) {}, "", ""},
      {"port-fails",
       {},
       none,
       [](FakeFossil& f) {
         f.openResult = 0;
         f.openFailure = "/dev/ttyS0: No such file or directory";
       },
       "",
       ""},
      // The reason goes into the text window, not over the banner.
      {"port-fails-direct", direct, none,
       [](FakeFossil& f) {
         f.openResult = 0;
         f.openFailure = "/dev/ttyUSB0: No such file or directory";
       },
       "", ""},
      {"two-arguments", {}, none, [](FakeFossil&) {}, "", "rg.cfg extra"},
      {"missing-record", {"EXITINFOPATH missing.bbs"}, none, [](FakeFossil&) {}, "", ""},
      // The log's lines are found first: an end while the file is read is logged too.
      {"flag-line-before-logpath",
       {"-AFLAG", "-CFLAG", "EXITINFOPATH gone.bbs", "AFLAG XN-NNNN1", "LOGPATH rg.log"},
       none,
       [](FakeFossil&) {},
       "",
       ""},
      {"directory-folder-missing",
       {"USERDIR nofolder/users.dir", "DISPLAY DIRECT"},
       none,
       [](FakeFossil& f) { f.When(kMenu, "1\r"); },
       "",
       ""},
      {"missing-valid-goodbye", {"VALIDGOODBYE gone.txt"}, none, Validates, "", ""},
      {"stop-at-menu", {}, none, [](FakeFossil&) {}, kMenu, ""},
      {"stop-while-dialling", {}, none, ReachesTheCallBack, kDial, ""},
      {"stop-at-password", direct, none,
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
       },
       kPasswordPrompt, ""},
      {"stop-after-upgrade", {}, none, Validates, "Welcome aboard.\r\n", ""},
      {"stop-by-sysop-at-menu", direct, none, [](FakeFossil&) {}, kMenu, "",
       RecordLayout::kRemoteAccess1, SIGINT},
      {"log-unwritable",
       {"LOGPATH logdir"},
       [](FakeMachine& m, CallerSpec&) { std::filesystem::create_directory(m.Path("logdir")); },
       Validates,
       "",
       ""},
      {"validated-ra2", {}, none, Validates, "", "", RecordLayout::kRemoteAccess2},
      {"validated-doorsys",
       {"EXITINFOPATH door.sys"},
       [](FakeMachine& m, CallerSpec&) { m.WriteFile("door.sys", DoorSys()); },
       [](FakeFossil& f) {
         ReachesTheCallBack(f);
         Answers(f);
         TypesPassword(f, "moonbeam\r");
       },
       "",
       ""},
      {"no-password", {}, none, [](FakeFossil&) {}, "", "", RecordLayout::kQuickBbs},
      {"validated-with-command",
       {"VALIDCOMMAND update --user={user} --level={security}"},
       [](FakeMachine& m, CallerSpec&) { m.commands.output = "user 42 now at 50\n"; },
       Validates,
       "",
       ""},
      {"validation-command-fails",
       {"VALIDCOMMAND update {number}"},
       [](FakeMachine& m, CallerSpec&) {
         m.commands.end = CommandEnd{true, 3, 0};
       },
       Validates,
       "",
       ""},
      // Verified by a texted code: no hang-up, no dial, no long-distance question.
      {"text-validated",
       {"DISPLAY DIRECT", "VERIFYBY TEXT", "TEXTCOMMAND send-sms {number} {user}"},
       [](FakeMachine& m, CallerSpec&) { m.random.QueueWord(918273); },
       [](FakeFossil& f) { f.When(kMenu, "1\r").When(kCodePrompt, "918273\r"); },
       "",
       ""},
      {"text-wrong-codes",
       {"VERIFYBY TEXT", "TEXTCOMMAND send-sms {number} {user}"},
       [](FakeMachine& m, CallerSpec&) { m.random.QueueWord(918273); },
       [](FakeFossil& f) {
         f.When(kMenu, "1\r").When(kCodePrompt, "111111\r").When(kCodePrompt, "\r");
         f.When(kCodePrompt, "222222\r").When(kCodePrompt, "333333\r");
       },
       "",
       ""},
      {"text-no-message",
       {"VERIFYBY TEXT", "TEXTCOMMAND send-sms {number} {user}"},
       [](FakeMachine& m, CallerSpec&) {
         m.commands.end = CommandEnd{true, 1, 0};
       },
       [](FakeFossil& f) { f.When(kMenu, "1\r"); },
       "",
       ""},
  };
}

// Every regular file of the run's folder, by name.
std::map<std::string, std::string> FilesOf(const FakeMachine& m) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(m.dir)) {
    // Skips directories, such as the logdir that one run puts where its log should be; they have
    // no content to list.
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    files[name] = m.ReadFile(name);
  }
  return files;
}

std::string Transcript(const GoldenRun& run) {
  FakeMachine m;
  RequestRecorder recorder{m.fossil, m.clock, m.stop};
  Program p{m.machine};

  CallerSpec caller;
  caller.flags[0] = 0xF0;
  caller.flags[1] = 0x05;
  m.WriteFile("rg.cfg", ConfigWith(kBaseConfig, run.config));
  m.WriteFile("valid.txt", "Welcome aboard.\r\n");
  m.WriteFile("invalid.txt", "That was not your password.\r\n");
  m.WriteFile("ld.txt", "No long-distance call-backs here.\r\n");
  m.fossil.dtrDropsCarrier = true;
  run.setUp(m, caller);
  m.WriteFile("exitinfo.bbs", ExitInfoBytes(caller, run.layout));
  run.script(m.fossil);
  recorder.stopWhenSent = run.stopWhenSent;
  recorder.stopSignal = run.stopSignal;

  const std::map<std::string, std::string> before = FilesOf(m);
  const RunEnded end = EndOf([&] { RunProgram(p, run.commandTail); });
  const std::map<std::string, std::string> after = FilesOf(m);

  std::string text = "run " + std::string(run.name) + "\nexit " + std::to_string(end.code) +
                     "\nended at tick " + std::to_string(m.clock.ticks) + "\n";
  // What main prints once more after the screen is given back: the reason of an end by
  // fault.
  text += "\n== standard error\n";
  for (const std::string& line : end.reason) text += Escaped(line);
  text += "\n== line: what the caller was sent\n" + Escaped(m.fossil.sent);
  text += "\n== screen: what the operator was shown\n" + Escaped(m.screen.shown());
  text += "\n== screen: page 0 at the end\n" + m.screen.PageText(0) + "\n";
  for (const auto& [program, tail] : m.shell.runs) {
    text += "\n== shell run: " + program + " [" + tail + "]\n";
  }
  for (const CommandSpec& command : m.commands.started) {
    text += "\n== command run in " + command.folder + "\n";
    for (const std::string& argument : command.arguments) text += "argument " + argument + "\n";
    for (const std::string& variable : command.environment) text += "variable " + variable + "\n";
    if (!command.input.empty()) text += "standard input " + Escaped(command.input);
  }
  text += "\n== files\n";
  std::map<std::string, bool> names;
  for (const auto& [name, content] : before) names[name] = true;
  for (const auto& [name, content] : after) names[name] = true;
  for (const auto& [name, unused] : names) {
    const auto was = before.find(name);
    const auto is = after.find(name);
    text += FileListing(name, was != before.end(), was != before.end() ? was->second : "",
                        is != after.end(), is != after.end() ? is->second : "");
  }
  text += "\n" + RequestListing(recorder.entries);
  // The run's temporary folder differs each time.
  for (size_t at = text.find(m.dir); at != std::string::npos; at = text.find(m.dir, at)) {
    text.replace(at, m.dir.size(), "<dir>");
  }
  return text;
}

std::string GoldenPath(const std::string& name) {
  // The folder is a macro set when the test is built, so the transcripts are found whatever the
  // working directory is.
  return std::string(RINGSTAY_GOLDEN_DIR) + "/" + name + ".txt";
}

std::string ReadWhole(const std::string& path) {
  // Binary mode keeps line ends untranslated for the byte comparison. A file that cannot be opened
  // yields "", which the caller treats as a missing transcript.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The first line where the two texts part, with a little of each around it.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "no difference";
    if (!moreA || !moreB || lineA != lineB) {
      return "line " + std::to_string(number) + "\n  golden: " + (moreA ? lineA : "<end>") +
             "\n  now:    " + (moreB ? lineB : "<end>");
    }
  }
}

TEST(GoldenRuns, EveryRunMatchesItsTranscript) {
  // Only the presence of the variable counts, so setting it to 0 also rewrites the transcripts.
  const bool update = std::getenv("RINGSTAY_GOLDEN_UPDATE") != nullptr;
  for (const GoldenRun& run : Runs()) {
    SCOPED_TRACE(run.name);
    const std::string transcript = Transcript(run);
    const std::string path = GoldenPath(run.name);
    if (update) {
      std::ofstream(path, std::ios::binary) << transcript;
      // In update mode nothing is compared, so a passing test then says nothing about the
      // program's behaviour.
      continue;
    }
    const std::string golden = ReadWhole(path);
    // A missing transcript ends the whole test here, leaving later runs unchecked, while a
    // mismatch below is recorded and the loop goes on.
    ASSERT_FALSE(golden.empty()) << "no transcript at " << path;
    // Compared inside `EXPECT_TRUE` so that a failure prints the first differing line instead of
    // two whole transcripts.
    EXPECT_TRUE(golden == transcript) << FirstDifference(golden, transcript);
  }
}

// The table itself: a run that ends the same way twice writes the same transcript, so a
// difference always means the program changed, never the harness.
TEST(GoldenRuns, ATranscriptIsTheSameEveryTime) {
  const std::vector<GoldenRun> runs = Runs();
  EXPECT_EQ(Transcript(runs[0]), Transcript(runs[0]));
  // Index 14 is the invalid-number run, which ends before any dialling; index 0 is a full
  // validation. Inserting an entry earlier in the table changes which run is checked.
  EXPECT_EQ(Transcript(runs[14]), Transcript(runs[14]));
}

}  // namespace
}  // namespace ringstay
