// Runs on the host's own connection (DEVICE STDIO or DOOR32) and with a DOOR32.SYS: the
// rules they start by, a caller who is remote whatever the rate, a line never hung up
// and a SIGHUP that is the caller gone, and the number a DOOR32.SYS caller types.
#include <gtest/gtest.h>

#include <csignal>

#include "app/startup.h"
#include "fakes/log_entries.h"
#include "fixtures/scenario.h"

namespace ringstay {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

constexpr char kConfig[] =
    "SYSOPNAME Sysop\n"
    "USERTIMEOUT 60\n"
    "QUICKPHONE HOMEPHONE\n"
    "LOGPATH rg.log\n";

std::string Door32Sys(const std::string& commType, const std::string& handle) {
  return commType + "\r\n" + handle +
         "\r\n0\r\nSome BBS\r\n7\r\nAnn Caller\r\nann\r\n20\r\n45\r\n1\r\n3\r\n";
}

// A DOOR.SYS of a caller at the local console (COM0:, rate 0), as a host writes it for
// a door run on its own terminal.
std::string LocalDoorSys() {
  std::string text = "COM0:\r\n0\r\n";
  for (int line = 3; line <= 9; ++line) text += "x\r\n";
  text += "John Smith\r\nSpringfield\r\n555-987-6543\r\n555-123-4567\r\nHunter2\r\n10\r\n";
  for (int line = 16; line <= 52; ++line) text += "0\r\n";
  return text;
}

TEST(HostLine, WhatCannotBeDoneEndsTheRunWithCodeOneBeforeAnythingElse) {
  const struct {
    const char* what;
    std::string config;
    std::string door32;  // the DOOR32.SYS written, if any
    std::string reason;
  } cases[] = {
      {"a call-back on STDIO", "DEVICE STDIO\nEXITINFOPATH door.sys\n", "",
       "DEVICE STDIO cannot call back: the caller is on the BBS's own connection; set "
       "VERIFYBY TEXT"},
      {"a call-back on DOOR32, in any case", "DEVICE door32\nVERIFYBY CALLBACK\n"
       "EXITINFOPATH door32.sys\nVALIDCOMMAND true\n", Door32Sys("2", "5"),
       "DEVICE DOOR32 cannot call back: the caller is on the BBS's own connection; set "
       "VERIFYBY TEXT"},
      {"DOOR32.SYS without VALIDCOMMAND", "DEVICE /dev/null\nVERIFYBY TEXT\n"
       "EXITINFOPATH DOOR32.SYS\n", Door32Sys("2", "5"),
       "DOOR32.SYS is never read back by the BBS: set VALIDCOMMAND to carry the upgrade to it"},
      {"DOOR32 without DOOR32.SYS", "DEVICE DOOR32\nVERIFYBY TEXT\nVALIDCOMMAND true\n", "",
       "DEVICE DOOR32 takes the caller's line from DOOR32.SYS, but EXITINFOPATH is "
       "exitinfo.bbs"},
      {"comm type 1", "DEVICE DOOR32\nVERIFYBY TEXT\nVALIDCOMMAND true\nEXITINFOPATH door32.sys\n",
       Door32Sys("1", "1"),
       "door32.sys: comm type 1 (a serial port) is not served by DEVICE DOOR32: name the port "
       "with DEVICE instead"},
      {"an unknown comm type", "DEVICE DOOR32\nVERIFYBY TEXT\nVALIDCOMMAND true\n"
       "EXITINFOPATH door32.sys\n", Door32Sys("telnet", "5"),
       "door32.sys: line 1, the comm type, is \"telnet\", not 0 (local), 1 (serial) or 2 "
       "(telnet)"},
      {"no handle", "DEVICE DOOR32\nVERIFYBY TEXT\nVALIDCOMMAND true\nEXITINFOPATH door32.sys\n",
       Door32Sys("2", ""), "door32.sys: line 2, the comm handle, holds no socket descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario s;
    // SYSOPNAME comes later: these rules come first.
    s.Config(c.config + "USERTIMEOUT 60\nLOGPATH rg.log\n");
    if (!c.door32.empty()) s.m.WriteFile("door32.sys", c.door32);
    const RunEnded end = EndOf([&] { RunProgram(s.p, ""); });
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(end.reason, FaultReason{c.reason});
    EXPECT_TRUE(Contains(s.OperatorSaw(), c.reason));
    EXPECT_FALSE(s.m.fossil.everOpened);
    EXPECT_EQ(s.CallerSaw(), "");
    const std::vector<std::string> log = LogEntriesOf(s.File("rg.log"));
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.back(), " ERROR: " + c.reason);
  }
}

// A rate of 0 makes no local caller on the host's connection: the answers come from the
// line, and nothing is ever hung up, whatever ends the run.
TEST(HostLine, TheCallerIsRemoteAndTheLineIsNeverHungUp) {
  const struct {
    const char* what;
    std::string answer;  // to the menu; empty: none, until the time-out
    int code;
  } cases[] = {
      {"an abort", "a\r", 5},
      {"an invalid number", "", 14},  // typed: see below
      {"the time-out", "", 8},
  };
  for (const char* device : {"STDIO", "DOOR32"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(device) + ": " + c.what);
      Scenario s;
      const bool door32 = std::string(device) == "DOOR32";
      s.Config(std::string(kConfig) + "DEVICE " + device +
               "\nVERIFYBY TEXT\nEDITPHONE 1\nVALIDCOMMAND true\nEXITINFOPATH " +
               (door32 ? "door32.sys" : "door.sys") + "\n");
      if (door32) {
        s.m.WriteFile("door32.sys", Door32Sys("2", "5"));
      } else {
        s.m.WriteFile("door.sys", LocalDoorSys());
      }
      const std::string prompt = door32 ? "<A,E>: " : "<1,A,E>: ";
      if (c.code == 14) {
        s.m.fossil.When(prompt, "e\r").When("Number: ", "555-12x4\r").When("correct? ", "y\r");
      } else if (!c.answer.empty()) {
        s.m.fossil.When(prompt, c.answer);
      }
      EXPECT_EQ(s.Run(), c.code);
      EXPECT_TRUE(Contains(s.CallerSaw(), prompt));
      EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
      EXPECT_FALSE(Contains(s.CallerSaw(), "AT"));
    }
  }
}

TEST(HostLine, ADoor32SysCallerTypesTheNumberAndTheFileIsNeverWritten) {
  Scenario s;
  // EDITPHONE is not given: a DOOR32.SYS holds no number to choose, so entry is offered.
  s.Config(std::string(kConfig) + "DEVICE DOOR32\nVERIFYBY TEXT\nVALIDCOMMAND true\n"
           "EXITINFOPATH door32.sys\nSECLEVEL 50\n");
  const std::string file = Door32Sys("2", "5");
  s.m.WriteFile("door32.sys", file);
  s.m.fossil.When("<A,E>: ", "a\r");
  EXPECT_EQ(s.Run(), 5);
  const std::string saw = s.CallerSaw();
  EXPECT_TRUE(Contains(saw, "I have no phone numbers for you:")) << saw;
  EXPECT_TRUE(Contains(saw, "<E> Edit Phone #"));
  EXPECT_TRUE(Contains(s.OperatorSaw(), "door32.sys: DOOR32.SYS record, 11 lines"));
  EXPECT_EQ(s.File("door32.sys"), file);
  EXPECT_EQ(LogEntriesOf(s.File("rg.log")).back(), "*User Abort - Ann Caller");
}

// The host hangs its terminal up on a caller who has gone: on its own connection that
// is the caller gone (code 9), where on a port it is the BBS closing the node (code 2).
TEST(HostLine, ASighupIsTheCallerGone) {
  for (const bool hostLine : {true, false}) {
    SCOPED_TRACE(hostLine ? "STDIO" : "a serial port");
    Scenario s;
    s.Config(std::string(kConfig) + (hostLine ? "DEVICE STDIO\nVERIFYBY TEXT\n" : "") +
             "EXITINFOPATH door.sys\n");
    s.m.WriteFile("door.sys", LocalDoorSys());
    bool sent = false;
    s.m.waiter.onWait = [&] {
      if (!sent && Contains(s.CallerSaw(), "<1,A,E>: ")) {
        sent = true;
        s.m.stop.signal = SIGHUP;
        s.m.stop.raised = 1;
      }
    };
    const int code = s.Run();
    const std::vector<std::string> log = LogEntriesOf(s.File("rg.log"));
    if (hostLine) {
      EXPECT_EQ(code, 9);
      EXPECT_EQ(log.back(), "!Lost Carrier John Smith");
      EXPECT_TRUE(s.m.fossil.dtrChanges.empty());
    } else {
      EXPECT_EQ(code, 2);
      EXPECT_EQ(log.back(), " ERROR: Ended by the BBS (SIGHUP)");
    }
  }
}

}  // namespace
}  // namespace ringstay
