// The number choice menu as the caller meets it.
#include <gtest/gtest.h>

#include "scenario/phone_run.h"

namespace ringstay {
namespace {

using PhoneMenu = PhoneRun;

// Compares the whole transcript, so it also fixes the blank lines and the order of the parts; the
// tests below look only for pieces of it. The bracketed home number (555)1234567 is listed as
// plain digits, 5551234567, and the abort ends with code 5 and the port closed.
TEST_F(PhoneMenu, OneEntryMenuAndAbort) {
  CallerSpec caller;
  caller.homePhone = "(555)1234567";
  SetCaller(caller);
  Offer("HOMEPHONE");
  Answer(kMenuPrompt1, "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_EQ(std::string("\r\n") +
                "\r\nI have one phone number for you:\r\n"
                "\r\n<1> 5551234567"
                "\r\n<A> Abort Validation Procedure\r\n"
                "\r\nSelect a Phone Number or Option: <1,A,E>: "
                "A\r"  // the echo
                "\r\n"
                "\r\n\r\nReturning you to the BBS...\r\n",
            CallerSaw());
  EXPECT_EQ(std::vector<std::string>{"*User Abort - John Smith"}, LogEntries());
  EXPECT_FALSE(m.fossil.isOpen);
}

// Entries are numbered in the order the settings name them, so the data phone is 1 and the home
// phone is 2. A Y to the long-distance question changes only the number to dial: 5559876543 stays
// the chosen number while 15559876543 is dialled.
TEST_F(PhoneMenu, TwoEntriesInSettingOrder) {
  CallerSpec caller;
  caller.dataPhone = "555-123-4567";
  caller.homePhone = "(555)9876543";
  SetCaller(caller);
  Offer("DATAPHONE", "HOMEPHONE");
  // The prompt lists one digit for each entry, so the one-entry constant would not match here.
  Answer("Select a Phone Number or Option: <1,2,A,E>: ", "2\r");
  Answer("? <Y/N>", "Y\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_NE(std::string::npos, CallerSaw().find("\r\nI have two phone numbers for you:\r\n"
                                                "\r\n<1> 5551234567\r\n<2> 5559876543\r\n"));
  EXPECT_EQ("5559876543", p.number.chosenNumber);
  EXPECT_EQ("15559876543", p.number.dialNumber);
}

// A value other than DATAPHONE or HOMEPHONE is taken as the number itself, not looked up in the
// caller's record.
TEST_F(PhoneMenu, OtherSettingIsOfferedAsWritten) {
  Offer("5550001111");
  PickFirstEntry();

  EXPECT_EQ(-1, RunSteps());
  EXPECT_NE(std::string::npos, CallerSaw().find("\r\n<1> 5550001111\r\n"));
  EXPECT_EQ("5550001111", p.number.chosenNumber);
}

// Six replies are refused: digits without an entry, letters that are no option, and an empty line.
// With the first showing that makes 1 + 6 = 7 menus, and the refusals leave nothing in the log.
TEST_F(PhoneMenu, InvalidChoicesShowTheMenuAgain) {
  for (const char* reply : {"2\r", "0\r", "9\r", "B\r", "\r", "x\r"}) Answer(kMenuPrompt1, reply);
  Answer(kMenuPrompt1, "a\r");  // a small a aborts

  EXPECT_EQ(5, RunSteps());
  EXPECT_EQ(7u, CountSent("\r\nI have one phone number for you:\r\n"));
  EXPECT_EQ(std::vector<std::string>{"*User Abort - John Smith"}, LogEntries());
}

// What follows the digit does not spoil the choice: 1XY counts as 1.
TEST_F(PhoneMenu, LineStartingWithOneChoosesEntryOne) {
  Answer(kMenuPrompt1, "1XY\r");
  Answer("? <Y/N>", "N\r");

  EXPECT_EQ(-1, RunSteps());
  EXPECT_EQ("5551234567", p.number.chosenNumber);
}

// The prompt offers E even when editing is off, so the refusal has to come from the handling of
// the reply. The searched text runs from the echoed E through the bell to the next menu, which
// proves that nothing is sent in between.
TEST_F(PhoneMenu, EditNotAllowed) {
  Answer(kMenuPrompt1, "E\r");
  Answer(kMenuPrompt1, "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_NE(std::string::npos, CallerSaw().find("E\r\r\nOption Not Available!\a\r\nI have one"));
  EXPECT_EQ(std::string::npos, CallerSaw().find("<E> Edit Phone #"));
  EXPECT_EQ(2u, CountSent(kMenuPrompt1));  // E is still listed
}

// Only the option list gains a line; the prompt is the same with editing on or off.
TEST_F(PhoneMenu, EditLineShownWhenAllowed) {
  AllowEditing("1");
  Answer(kMenuPrompt1, "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_NE(std::string::npos,
            CallerSaw().find("<A> Abort Validation Procedure\r\n<E> Edit Phone #\r\n\r\nSelect"));
}

// A blank home phone still counts as one entry and keeps its line, with nothing after the number.
// Choosing it brings the menu back instead of going on with an empty number.
TEST_F(PhoneMenu, EmptyEntryShowsTheMenuAgain) {
  CallerSpec caller;
  caller.homePhone = "";
  SetCaller(caller);
  Offer("HOMEPHONE");
  Answer(kMenuPrompt1, "1\r");
  Answer(kMenuPrompt1, "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_NE(std::string::npos, CallerSaw().find("\r\n<1> \r\n<A>"));
  EXPECT_EQ(2u, CountSent("I have one phone number for you:"));
}

// Such numbers are listed as usual and refused only when picked. Each search joins the echoed
// choice to the refusal, so both entries must be turned down, not one of them twice.
TEST_F(PhoneMenu, EntryStartingWithOneOrZero) {
  Offer("15551234567", "0555123");
  const char kPrompt[] = "Select a Phone Number or Option: <1,2,A,E>: ";
  Answer(kPrompt, "1\r");
  Answer(kPrompt, "2\r");
  Answer(kPrompt, "A\r");

  EXPECT_EQ(5, RunSteps());
  const char kRefusal[] =
      "\r\n\r\nCan't have 1 or 0 as a first digit... Edit your number!!\r\nI have";
  EXPECT_NE(std::string::npos, CallerSaw().find(std::string("1\r") + kRefusal));
  EXPECT_NE(std::string::npos, CallerSaw().find(std::string("2\r") + kRefusal));
}

// Offer("") sets the count to 0, which leaves no digits in the prompt. A 1 is then an invalid
// choice, hence two menus before the abort.
TEST_F(PhoneMenu, NoQuickPhoneEntries) {
  Offer("");
  Answer("Select a Phone Number or Option: <A,E>: ", "1\r");
  Answer("Select a Phone Number or Option: <A,E>: ", "A\r");

  EXPECT_EQ(5, RunSteps());
  EXPECT_NE(std::string::npos, CallerSaw().find("\r\nI have no phone numbers for you:\r\n"
                                                "\r\n<A> Abort Validation Procedure\r\n"));
  EXPECT_EQ(2u, CountSent("I have no phone numbers for you:"));
}

}  // namespace
}  // namespace ringstay
