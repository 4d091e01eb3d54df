// A run of the number steps alone: a Program over a fake machine with the port open,
// a remote caller on line and the settings set directly, up to the call-back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "fakes/fake_machine.h"
#include "fixtures/scenario.h"

namespace ringstay {

inline constexpr char kMenuPrompt1[] = "Select a Phone Number or Option: <1,A,E>: ";
inline constexpr char kLongDistanceQuestion[] =
    "Will I need to dial a 1- to call you from Springfield? <Y/N>";

// A directory record as a node would have written it: the phone blank-padded, the
// name, the date 01-02-91 and user record 7.
std::string DirectoryRecord(const std::string& phone, const std::string& name = "Jane Doe");

// Plain so that a table of cases can make a fresh one for each row.
class PhoneSession {
 public:
  PhoneSession();

  void SetCaller(const CallerSpec& caller);
  void Offer(const std::string& first, const std::string& second = "");
  void AllowEditing(const std::string& value);  // EDITPHONE "1" or "2"

  // Scripts the caller: when `prompt` has been sent, `reply` is typed.
  void Answer(const std::string& prompt, const std::string& reply) { m.fossil.When(prompt, reply); }
  // Picks menu entry 1 and answers the long-distance question.
  void PickFirstEntry(const std::string& longDistance = "N\r");

  // Runs ChooseNumber; the exit code, or -1 when the run went on to the call-back.
  int RunSteps();

  // The log entries as mark + text ("*User Abort - John Smith"), header block left out.
  std::vector<std::string> LogEntries() const;
  std::string CallerSaw() const { return m.fossil.sent; }
  std::string OperatorSaw() const { return m.screen.shown(); }
  size_t CountSent(const std::string& text) const;

  FakeMachine m;
  Program p{m.machine};
};

class PhoneRun : public ::testing::Test, public PhoneSession {};

}  // namespace ringstay
