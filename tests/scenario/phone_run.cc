// The number-steps fixture.
#include "scenario/phone_run.h"

#include "app/session.h"
#include "fakes/log_entries.h"
#include "io/run_end.h"

namespace ringstay {

// Builds a fixed 60 bytes: 12 for the phone, 1 for the name's length, 35 for the name, 8 for the
// date and 4 for the user record. "Jane Doe" gives a length byte of 8 and 27 blanks. The phone
// must fit in 12 characters and the name in 35, or the unsigned padding count wraps round.
std::string DirectoryRecord(const std::string& phone, const std::string& name) {
  std::string record = phone + std::string(12 - phone.size(), ' ');
  record += static_cast<char>(name.size());
  record += name + std::string(35 - name.size(), ' ');
  record += "01-02-91";
  // The length is given because a plain literal would end at its first zero byte and shorten the
  // record.
  record += std::string("\x07\x00\x00\x00", 4);
  return record;
}

// A test changes these defaults after construction and before RunSteps, which reads them as they
// then stand.
PhoneSession::PhoneSession() {
  SetCaller(CallerSpec{});
  p.settings.USERTIMEOUT = 300;
  p.settings.LOGPATH = "rg.log";
  p.settings.loggingOn = true;
  p.settings.YOURCITYST = "Springfield";
  Offer("DATAPHONE");
  m.fossil.isOpen = true;
  p.port.Open();
}

void PhoneSession::SetCaller(const CallerSpec& caller) {
  p.record = RecordOf(ExitInfoBytes(caller));
}

// The first empty value ends the list: with an empty first the count is 0, whatever the second
// holds.
void PhoneSession::Offer(const std::string& first, const std::string& second) {
  p.settings.QUICKPHONE = {first, second};
  p.settings.quickPhoneCount = first.empty() ? 0 : second.empty() ? 1 : 2;
}

void PhoneSession::AllowEditing(const std::string& value) {
  p.settings.EDITPHONE = value;
  p.settings.editing = value == "2" ? Editing::kPermanent : Editing::kAllowed;
}

// The prompt is cut off before its list of choices, so this works for one entry or two.
void PhoneSession::PickFirstEntry(const std::string& longDistance) {
  Answer("Select a Phone Number or Option: ", "1\r");
  Answer("? <Y/N>", longDistance);
}

int PhoneSession::RunSteps() {
  return ExitCodeOf([&] { ChooseNumber(p.io, p.settings, p.record, p.number); });
}

std::vector<std::string> PhoneSession::LogEntries() const {
  return LogEntriesOf(m.ReadFile("rg.log"));
}

// Counts matches that do not overlap, as each search starts behind the last match. The text must
// not be empty, or the search would never move on.
size_t PhoneSession::CountSent(const std::string& text) const {
  size_t count = 0;
  for (size_t at = CallerSaw().find(text); at != std::string::npos;
       at = CallerSaw().find(text, at + text.size())) {
    ++count;
  }
  return count;
}

}  // namespace ringstay
